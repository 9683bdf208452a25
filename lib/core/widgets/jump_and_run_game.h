#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace velmora {

// The rules of the jump-and-run mini game, without any painting: the figure, the obstacle, the
// scrolling ground and the score. Positions are fractions of the play area (x from its left
// edge, heights above the ground). The widget feeds it the ticker's elapsed time.
class JumpAndRunGame {
 public:
  enum class FrameResult { idle, advanced, collided };

  static constexpr double kStartObstacleX = 1.2;
  static constexpr double kJumpVelocity = 1.4;
  static constexpr double kGravity = 2.0;
  static constexpr double kOnGround = 0.001;
  static constexpr double kFigureLeft = 0.2;
  static constexpr double kFigureRight = 0.22;
  static constexpr std::array<double, 3> kObstacleHeights{0.14, 0.2, 0.26};

  // `random` gives a uniform number in [0, 1); by default a seeded Mersenne twister.
  explicit JumpAndRunGame(std::function<double()> random = {});

  // Starts a run when none is under way (true: the caller starts its ticker); otherwise jumps
  // when the figure stands on the ground. Returns whether a run was started.
  bool jump();
  void startRun();
  // One frame at `elapsedMs` of the ticker since the run's start.
  FrameResult frame(std::int64_t elapsedMs);

  // Speed of the world in play-area widths per second for the current score.
  double speed() const { return 0.4 + 0.1 * (score / 5); }

  double playerY = 0;
  double velocity = 0;
  double obstacleX = kStartObstacleX;
  bool obstacleActive = true;
  double spawnDelay = 0;
  double obstacleHeight = 0.22;
  double obstacleWidth = 0.1;
  std::array<double, 3> groundTileX{0, 1, 2};
  int score = 0;
  int bestScore = 0;
  bool isRunning = false;
  double groundPhase = 0;
  std::int64_t lastTickMs = 0;  // zero: no frame yet in this run

 private:
  void newObstacleSize();
  double newSpawnDelay();
  std::function<double()> random_;
};

}  // namespace velmora
