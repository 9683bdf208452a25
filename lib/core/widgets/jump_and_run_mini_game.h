#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "core/widgets/jump_and_run_game.h"

namespace velmora::platform {
class Clock;
class ClockTimer;
}  // namespace velmora::platform

namespace velmora {

// The mini game of the no-connection screen, painted in one widget: the score line above a
// 420 by 260 play area. A click on the play area or the space key jumps (the first jump starts a
// run). Frames come from a timer of the given clock while a run is under way.
class JumpAndRunMiniGame : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPlayWidth = 420;
  static constexpr int kPlayHeight = 260;
  static constexpr int kFrameMs = 16;

  explicit JumpAndRunMiniGame(platform::Clock* clock = nullptr, std::function<double()> random = {},
                              QWidget* parent = nullptr);
  ~JumpAndRunMiniGame() override;

  const JumpAndRunGame& game() const { return game_; }
  bool tickerActive() const;
  QRect playArea() const;
  QString scoreLine() const;
  void jump();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Painted {
    double playerY = -1, obstacleX = 0, obstacleHeight = 0, obstacleWidth = 0, groundPhase = 0;
    bool obstacleActive = false, isRunning = false;
    int score = -1, bestScore = -1;
    bool operator==(const Painted&) const = default;
  };
  Painted snapshot() const;
  void startTicker();
  void onTick();
  void redrawIfChanged();
  int headerHeight() const;

  platform::Clock* clock_;
  JumpAndRunGame game_;
  std::unique_ptr<platform::ClockTimer> ticker_;
  std::int64_t tickerStartMs_ = 0;
  Painted painted_;
};

}  // namespace velmora
