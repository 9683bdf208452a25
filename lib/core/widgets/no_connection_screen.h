#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QPushButton;

namespace velmora::platform {
class Clock;
}

namespace velmora {

class JumpAndRunMiniGame;

// Shown by the main shell instead of the application when the session cannot be built: an
// explanation, the mini game and a button that tries again. The failure itself is kept but not
// shown.
class NoConnectionScreen : public QWidget {
  Q_OBJECT
 public:
  explicit NoConnectionScreen(std::function<void()> onRetry, QString error = {},
                              platform::Clock* clock = nullptr, QWidget* parent = nullptr);

  const QString& error() const { return error_; }
  JumpAndRunMiniGame* game() const { return game_; }
  QPushButton* retryButton() const { return retry_; }

 private:
  QString error_;
  std::function<void()> onRetry_;
  JumpAndRunMiniGame* game_ = nullptr;
  QPushButton* retry_ = nullptr;
};

}  // namespace velmora
