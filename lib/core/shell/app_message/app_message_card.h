#pragma once

#include <QWidget>
#include <functional>

#include "core/shell/app_message/app_message.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace velmora {

class ElidedLabel;

// One message: accent icon, title, text, optional progress and action, close button.
class AppMessageCard : public QWidget {
  Q_OBJECT
 public:
  // `dismiss` is called with the message id when the card is closed or its action finished.
  AppMessageCard(const AppMessage& message, std::function<void(int)> dismiss, QWidget* parent = nullptr);

  int messageId() const { return message_.id; }
  void setMessage(const AppMessage& message);
  const AppMessage& message() const { return message_; }

  // Accent colour and icon code point by type.
  static QColor accentColor(AppMessageType type);
  static std::uint32_t accentIcon(AppMessageType type);

  QToolButton* closeButton() const { return close_; }
  QPushButton* actionButton() const { return action_; }
  QProgressBar* progressBar() const { return progress_; }
  QString progressText() const;
  ElidedLabel* titleLabel() const { return title_; }
  ElidedLabel* messageLabel() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void refresh();
  void runAction();

  AppMessage message_;
  std::function<void(int)> dismiss_;
  QLabel* icon_ = nullptr;
  ElidedLabel* title_ = nullptr;
  ElidedLabel* text_ = nullptr;
  QWidget* progressBox_ = nullptr;
  QProgressBar* progress_ = nullptr;
  ElidedLabel* progressLabel_ = nullptr;
  QPushButton* action_ = nullptr;
  QToolButton* close_ = nullptr;
  bool actionRunning_ = false;
};

}  // namespace velmora
