#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace velmora {

// What a view shows in place of its content while the content could not be loaded: the sentence
// saying so, centred, and a button to load again. A failed load never looks like empty content.
class LoadFailurePanel : public QWidget {
  Q_OBJECT
 public:
  explicit LoadFailurePanel(QWidget* parent = nullptr);

  // The sentence (plain text) and the button's caption, in the language shown; the button is
  // enabled unless a load is still running.
  void setTexts(const QString& message, const QString& retryLabel, bool retryEnabled = true);
  QString message() const;
  QPushButton* retryButton() const { return retry_; }

 signals:
  void retryRequested();

 private:
  QLabel* message_ = nullptr;
  QPushButton* retry_ = nullptr;
};

}  // namespace velmora
