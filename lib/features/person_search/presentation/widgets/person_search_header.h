#pragma once

#include <QWidget>

class QToolButton;

namespace velmora {

class ElidedLabel;

// The dialog's header: search icon, title and the close button.
class PersonSearchHeader : public QWidget {
  Q_OBJECT
 public:
  PersonSearchHeader(const QString& title, const QString& closeTooltip, QWidget* parent = nullptr);

  ElidedLabel* titleLabel() const { return title_; }
  QToolButton* closeButton() const { return close_; }

 signals:
  void closeRequested();

 private:
  ElidedLabel* title_ = nullptr;
  QToolButton* close_ = nullptr;
};

}  // namespace velmora
