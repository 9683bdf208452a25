/*
 * Advances the mini game one frame at a time from elapsed ticker milliseconds. Each frame applies
 * gravity to the figure, scrolls the ground tiles and the obstacle, scores an obstacle once it has
 * left the area, checks for a collision and, after a random delay, brings the next obstacle. jump
 * either starts a run through startRun, which resets all run state, or gives the standing figure
 * upward speed. All randomness goes through random_, so a caller can supply fixed numbers.
 */
#include "core/widgets/jump_and_run_game.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>

namespace velmora {

JumpAndRunGame::JumpAndRunGame(std::function<double()> random) : random_(std::move(random)) {
  if (!random_) {
    // The engine is held by a shared pointer, so the copyable lambda and all its copies draw from
    // one engine.
    auto engine = std::make_shared<std::mt19937>(std::random_device{}());
    random_ = [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
  }
}

bool JumpAndRunGame::jump() {
  if (!isRunning) {
    startRun();
    return true;
  }
  // The figure jumps only when it stands within kOnGround of the ground, so there is no second
  // jump in mid-air.
  if (playerY <= kOnGround) velocity = kJumpVelocity;
  return false;
}

void JumpAndRunGame::startRun() {
  score = 0;
  obstacleX = kStartObstacleX;
  playerY = 0;
  velocity = 0;
  isRunning = true;
  obstacleActive = true;
  spawnDelay = 0;
  groundPhase = 0;
  // Zero makes the first frame of the run only record its time.
  lastTickMs = 0;
  newObstacleSize();
}

void JumpAndRunGame::newObstacleSize() {
  const double pick = std::clamp(random_(), 0.0, 1.0);
  // Example: a pick of 0.5 gives 1.5, so index 1 and height 0.2. The min keeps a pick of exactly
  // 1.0 from indexing past the end.
  const auto index =
      std::min<std::size_t>(kObstacleHeights.size() - 1, std::size_t(pick * kObstacleHeights.size()));
  obstacleHeight = kObstacleHeights[index];
  // Width ranges from 0.07 to 0.13 of the play area.
  obstacleWidth = 0.07 + std::clamp(random_(), 0.0, 1.0) * 0.06;
}

double JumpAndRunGame::newSpawnDelay() {
  // The next obstacle comes 0.4 to 1.4 seconds after the last one left.
  return 0.4 + std::clamp(random_(), 0.0, 1.0);
}

JumpAndRunGame::FrameResult JumpAndRunGame::frame(std::int64_t elapsedMs) {
  if (!isRunning) return FrameResult::idle;
  if (lastTickMs == 0) {
    lastTickMs = elapsedMs;
    return FrameResult::idle;
  }
  // Example: frames at 1000 and 1040 ms give dt 0.04. A velocity of 1.4 then drops by 0.08 to
  // 1.32, and playerY rises by 0.0528.
  const double dt = double(elapsedMs - lastTickMs) / 1000.0;
  lastTickMs = elapsedMs;

  velocity -= kGravity * dt;
  playerY += velocity * dt;
  if (playerY < 0) {
    playerY = 0;
    velocity = 0;
  }

  // Because speed() uses integer division, it steps up by 0.1 every five points: scores 0–4 give
  // 0.4, scores 5–9 give 0.5.
  const double dx = speed() * dt;
  groundPhase += 6 * dx;
  if (groundPhase > 2 * std::numbers::pi) groundPhase -= 2 * std::numbers::pi;

  // Move every tile first, then put the ones that left the area behind the last one, so the
  // three stay one after another.
  for (double& tile : groundTileX) tile -= dx;
  for (double& tile : groundTileX) {
    // A tile that left the area moves one width past the furthest tile. Example: tiles at −1.01,
    // −0.01 and 0.99 become 1.99, −0.01 and 0.99.
    if (tile < -1) tile = *std::max_element(groundTileX.begin(), groundTileX.end()) + 1;
  }

  if (obstacleActive) {
    obstacleX -= dx;
    // An obstacle counts as passed only once it is fully left of the edge by a 0.1 margin; only
    // then do the score and best score rise.
    if (obstacleX < -(obstacleWidth + 0.1)) {
      obstacleActive = false;
      spawnDelay = newSpawnDelay();
      score += 1;
      bestScore = std::max(bestScore, score);
    }
  }
  if (obstacleActive) {
    const bool overlaps = obstacleX < kFigureRight && obstacleX + obstacleWidth > kFigureLeft;
    // A hit needs the obstacle to overlap the figure's column horizontally and to be taller than
    // the figure's current height.
    if (overlaps && obstacleHeight > playerY) {
      isRunning = false;
      return FrameResult::collided;
    }
  }
  if (!obstacleActive) {
    spawnDelay -= dt;
    // The new obstacle starts off the right edge again, with a fresh random size.
    if (spawnDelay <= 0) {
      obstacleX = kStartObstacleX;
      obstacleActive = true;
      newObstacleSize();
    }
  }
  return FrameResult::advanced;
}

}  // namespace velmora
