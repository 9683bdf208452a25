#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QWidget;

namespace velmora {

// `colour` at `opacity`.
inline QColor keyFaded(QColor colour, double opacity) {
  colour.setAlphaF(opacity);
  return colour;
}

// The common pieces of the key-management forms: the section header and the labelled field.
class KeyManagementFormFields {
 public:
  // A full-width rounded box on the highest container colour with the title (weight 600).
  static QFrame* sectionHeader(QWidget* parent, const QString& title);
  // The bare rounded box of a section header, to hold a row of one's own.
  static QFrame* sectionBox(QWidget* parent);
  // The input look: dense, filled with the surface colour, rounded outline (thicker when focused,
  // the error colour while `error` is set).
  static void decorate(QWidget* input, const QString& hint = {});
  static void setError(QWidget* input, bool error);
  // The hidden message below an input (11 px, the error colour, wrapped), shown after a failed check.
  static QLabel* errorLabel(QWidget* parent);
  // The label beside (110 wide, right-aligned) or above its child.
  static QWidget* labeledField(QWidget* parent, const QString& label, QWidget* child, bool stacked);
};

}  // namespace velmora
