#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace velmora {

// A small turning arc in the theme's primary colour (or a given colour) for work of unknown length.
// It turns only while visible.
class CircularProgressIndicator : public QWidget {
  Q_OBJECT
 public:
  explicit CircularProgressIndicator(int diameter = 18, QWidget* parent = nullptr);
  void setColor(const QColor& color);

  // Shows the indicator centred in `button` instead of its label while `busy`, and disables it.
  // The label comes back when `busy` is cleared; enabling is then up to the caller.
  static void setButtonBusy(QPushButton* button, bool busy);
  static bool isButtonBusy(const QPushButton* button);
  // Sets the label of a button that may be busy (shown once it is no longer busy).
  static void setButtonLabel(QPushButton* button, const QString& label);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QColor color_;
  int angle_ = 0;
  QTimer spin_;
};

// A page holding only a centred indicator, which a stack shows while its content loads.
QWidget* makeBusyPage(QWidget* parent, int diameter = 24);

// A stack's message page (a failure, nothing found): centred, word-wrapped plain text.
QLabel* makeMessagePage(QWidget* parent, const QString& objectName);

}  // namespace velmora
