#pragma once

#include <QWidget>
#include <cstdint>

class QLabel;
class QLineEdit;
class QToolButton;

namespace velmora {

// A text field of the input theme: the label above the outlined field, an optional prefix icon
// and suffix button. Base of the e-mail, password, read-only and time fields.
class LabeledTextField : public QWidget {
  Q_OBJECT
 public:
  explicit LabeledTextField(const QString& label, QWidget* parent = nullptr);

  QLineEdit* lineEdit() const { return edit_; }
  QString label() const;
  void setPrefixIcon(std::uint32_t codePoint);
  // Adds (or replaces) the suffix icon button.
  QToolButton* setSuffixButton(std::uint32_t codePoint, const QString& tooltip);
  QToolButton* suffixButton() const { return suffix_; }

 protected:
  QLabel* label_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QToolButton* suffix_ = nullptr;
  QAction* prefixAction_ = nullptr;
};

}  // namespace velmora
