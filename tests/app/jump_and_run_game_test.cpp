/*
 * Tests JumpAndRunGame by driving it with scripted random numbers and explicit frame times: jump()
 * starts a run or leaves the ground, and frame(ms) moves the world by the time since the previous
 * frame. runningGame leaves a game whose previous frame was at 1000 ms, so each case's timestamp
 * sets the length of its step. Most cases set public fields directly, call frame once, then check
 * the returned FrameResult and the fields. The last test plays a whole run in 16 ms frames.
 */
#include <gtest/gtest.h>

#include <deque>
#include <numbers>

#include "core/widgets/jump_and_run_game.h"

using namespace velmora;

namespace {

// Random numbers from a fixed list (repeating the last one when it runs out).
std::function<double()> sequence(std::deque<double> values) {
  // The queue sits behind a shared_ptr so that every copy of the returned std::function reads and
  // advances the same position.
  auto queue = std::make_shared<std::deque<double>>(std::move(values));
  return [queue] {
    const double v = queue->front();
    // The last value is never popped, so sequence({0.5}) returns 0.5 forever.
    if (queue->size() > 1) queue->pop_front();
    return v;
  };
}

// A run whose first frame has been taken, so the next frame at `ms` moves by (ms - 1000) ms.
JumpAndRunGame runningGame(std::function<double()> random = sequence({0.5})) {
  JumpAndRunGame game(std::move(random));
  // The first jump starts the run and resets lastTickMs to 0, so frame(1000) only records the time
  // and returns idle.
  EXPECT_TRUE(game.jump());
  EXPECT_EQ(game.frame(1000), JumpAndRunGame::FrameResult::idle);
  return game;
}

}  // namespace

TEST(JumpAndRunGame, StartsARunWithAFreshObstacle) {
  // 0.0 picks the lowest height, 0.99 the highest; the second number sets the width.
  struct Case {
    double heightPick, widthPick, height, width;
  };
  // Widths fit 0.07 + 0.06 × pick (0.999 gives 0.12994, hence EXPECT_NEAR). Heights fall into
  // steps of 0.14, 0.2 and 0.26, and 0.34 lands on the middle step.
  for (const Case& c :
       {Case{0.0, 0.0, 0.14, 0.07}, Case{0.34, 0.5, 0.2, 0.1}, Case{0.99, 0.999, 0.26, 0.12994}}) {
    JumpAndRunGame game(sequence({c.heightPick, c.widthPick}));
    // Stale values set before the jump show that starting a run resets the score and the obstacle.
    game.score = 3;
    game.obstacleX = 0.1;
    game.obstacleActive = false;
    EXPECT_TRUE(game.jump()) << "the first jump starts a run";
    EXPECT_TRUE(game.isRunning);
    EXPECT_EQ(game.score, 0);
    EXPECT_DOUBLE_EQ(game.obstacleX, 1.2);
    EXPECT_TRUE(game.obstacleActive);
    EXPECT_DOUBLE_EQ(game.obstacleHeight, c.height);
    EXPECT_NEAR(game.obstacleWidth, c.width, 1e-4);
    EXPECT_EQ(game.lastTickMs, 0);
  }
}

TEST(JumpAndRunGame, JumpsOnlyFromTheGround) {
  JumpAndRunGame game = runningGame();
  EXPECT_FALSE(game.jump());
  EXPECT_DOUBLE_EQ(game.velocity, 1.4);
  game.frame(1100);  // 0.1 s up: v = 1.4 - 0.2 = 1.2, y = 0.12
  EXPECT_NEAR(game.velocity, 1.2, 1e-9);
  // Position uses the already updated velocity: 1.2 × 0.1 = 0.12, not the mean 1.3 × 0.1.
  EXPECT_NEAR(game.playerY, 0.12, 1e-9);
  // With playerY at 0.12 the figure is in the air, so the jump is refused and the velocity is left
  // as it was.
  game.velocity = 0.3;
  EXPECT_FALSE(game.jump()) << "a jump in the air does nothing";
  EXPECT_DOUBLE_EQ(game.velocity, 0.3);
}

// One frame from a prepared state: what moves, what scores, what collides.
TEST(JumpAndRunGame, FrameStepsFollowTheRules) {
  struct Case {
    const char* name;
    std::function<void(JumpAndRunGame&)> prepare;
    std::int64_t atMs;  // the previous frame was at 1000
    JumpAndRunGame::FrameResult result;
    std::function<void(const JumpAndRunGame&)> check;
  };
  // Speed per second is 0.4 + 0.1 × (score / 5, rounded down): 9 points give 0.5 (0.25 in 0.5 s)
  // and 10 give 0.6 (0.3). At 0.4 per second the phase gains 2.4 in 0.1 s, so 2π − 0.1 + 0.24
  // wraps to 0.14.
  const std::vector<Case> cases = {
      {"first frame only remembers the time", [](JumpAndRunGame& g) { g.lastTickMs = 0; }, 1500,
       JumpAndRunGame::FrameResult::idle,
       [](const JumpAndRunGame& g) {
         EXPECT_EQ(g.lastTickMs, 1500);
         EXPECT_DOUBLE_EQ(g.obstacleX, 1.2);
       }},
      {"world moves at 0.4 per second", [](JumpAndRunGame&) {}, 1500, JumpAndRunGame::FrameResult::advanced,
       [](const JumpAndRunGame& g) {
         EXPECT_NEAR(g.obstacleX, 1.0, 1e-9);
         EXPECT_NEAR(g.groundTileX[0], -0.2, 1e-9);
         EXPECT_NEAR(g.groundPhase, 1.2, 1e-9);  // 6 x 0.2
         EXPECT_DOUBLE_EQ(g.playerY, 0);
       }},
      {"speed rises by 0.1 every 5 points", [](JumpAndRunGame& g) { g.score = 10; }, 1500,
       JumpAndRunGame::FrameResult::advanced,
       [](const JumpAndRunGame& g) { EXPECT_NEAR(g.obstacleX, 1.2 - 0.3, 1e-9); }},
      {"speed with 9 points is still 0.5", [](JumpAndRunGame& g) { g.score = 9; }, 1500,
       JumpAndRunGame::FrameResult::advanced,
       [](const JumpAndRunGame& g) { EXPECT_NEAR(g.obstacleX, 1.2 - 0.25, 1e-9); }},
      {"falling below the ground stops the figure",
       [](JumpAndRunGame& g) {
         // A 0.1 s step at −1 would take the figure below 0, so it is clamped to the ground and
         // its velocity is zeroed.
         g.playerY = 0.01;
         g.velocity = -1;
       },
       1100, JumpAndRunGame::FrameResult::advanced,
       [](const JumpAndRunGame& g) {
         EXPECT_DOUBLE_EQ(g.playerY, 0);
         EXPECT_DOUBLE_EQ(g.velocity, 0);
       }},
      {"ground phase wraps after a full turn",
       [](JumpAndRunGame& g) { g.groundPhase = 2 * std::numbers::pi - 0.1; }, 1100,
       JumpAndRunGame::FrameResult::advanced,
       [](const JumpAndRunGame& g) { EXPECT_NEAR(g.groundPhase, 0.24 - 0.1, 1e-9); }},
      {"a tile that leaves goes behind the last one",
       [](JumpAndRunGame& g) {
         // After 0.5 s the first tile reaches −1.15 and is placed one spacing behind the last
         // tile: 0.85 + 1.0 = 1.85.
         g.groundTileX = {-0.95, 0.05, 1.05};
       },
       1500, JumpAndRunGame::FrameResult::advanced,
       [](const JumpAndRunGame& g) {
         EXPECT_NEAR(g.groundTileX[0], 1.85, 1e-9);
         EXPECT_NEAR(g.groundTileX[1], -0.15, 1e-9);
         EXPECT_NEAR(g.groundTileX[2], 0.85, 1e-9);
       }},
      {"an obstacle that left scores and waits to respawn",
       [](JumpAndRunGame& g) {
         // The obstacle moves from −0.15 to −0.19, which counts as left. The default sequence
         // yields 0.5 for the new delay.
         g.obstacleX = -0.15;
         g.obstacleWidth = 0.07;
         g.bestScore = 0;
       },
       1100, JumpAndRunGame::FrameResult::advanced,
       [](const JumpAndRunGame& g) {
         EXPECT_FALSE(g.obstacleActive);
         EXPECT_EQ(g.score, 1);
         EXPECT_EQ(g.bestScore, 1);
         EXPECT_NEAR(g.spawnDelay, 0.4 + 0.5 - 0.1, 1e-9);  // new delay, already counted down once
       }},
      {"best score is kept when higher",
       [](JumpAndRunGame& g) {
         g.obstacleX = -0.2;
         g.obstacleWidth = 0.07;
         // A best score of 7 stays, because the run's score is only 1.
         g.bestScore = 7;
       },
       1100, JumpAndRunGame::FrameResult::advanced,
       [](const JumpAndRunGame& g) { EXPECT_EQ(g.bestScore, 7); }},
      {"respawn when the delay is over",
       [](JumpAndRunGame& g) {
         g.obstacleActive = false;
         // A 0.05 s delay ends within the 0.1 s step, so the obstacle is back at 1.2.
         g.spawnDelay = 0.05;
       },
       1100, JumpAndRunGame::FrameResult::advanced,
       [](const JumpAndRunGame& g) {
         EXPECT_TRUE(g.obstacleActive);
         EXPECT_DOUBLE_EQ(g.obstacleX, 1.2);
       }},
      {"waiting counts the delay down",
       [](JumpAndRunGame& g) {
         g.obstacleActive = false;
         g.spawnDelay = 1.0;
       },
       1100, JumpAndRunGame::FrameResult::advanced,
       [](const JumpAndRunGame& g) {
         EXPECT_FALSE(g.obstacleActive);
         EXPECT_NEAR(g.spawnDelay, 0.9, 1e-9);
       }},
      {"an obstacle at the figure collides",
       [](JumpAndRunGame& g) {
         // After 0.1 s the obstacle's left edge is at 0.19 and its height 0.14 is above playerY 0,
         // so they collide.
         g.obstacleX = 0.23;
         g.obstacleHeight = 0.14;
       },
       1100, JumpAndRunGame::FrameResult::collided,
       [](const JumpAndRunGame& g) {
         EXPECT_FALSE(g.isRunning);
         EXPECT_NEAR(g.obstacleX, 0.19, 1e-9);
       }},
      {"an obstacle lower than the figure passes",
       [](JumpAndRunGame& g) {
         g.obstacleX = 0.23;
         g.obstacleHeight = 0.14;
         // At 0.5 the figure is above the 0.14 obstacle.
         g.playerY = 0.5;
       },
       1100, JumpAndRunGame::FrameResult::advanced,
       [](const JumpAndRunGame& g) { EXPECT_TRUE(g.isRunning); }},
      {"an obstacle just past the figure does not collide",
       [](JumpAndRunGame& g) {
         // The span 0.09 to 0.19 misses the figure, even at the tallest height. Together with the
         // colliding case, this bounds where the figure's left side sits.
         g.obstacleX = 0.13;
         g.obstacleWidth = 0.1;
         g.obstacleHeight = 0.26;
       },
       1100, JumpAndRunGame::FrameResult::advanced,
       [](const JumpAndRunGame& g) { EXPECT_NEAR(g.obstacleX, 0.09, 1e-9); }},
      {"a long pause moves everything at once", [](JumpAndRunGame&) {}, 3000,
       JumpAndRunGame::FrameResult::advanced,
       [](const JumpAndRunGame& g) {
         // A 2 s gap moves everything by 0.8 in one frame; the step is not capped.
         EXPECT_NEAR(g.obstacleX, 0.4, 1e-9);
         EXPECT_NEAR(g.groundTileX[0], -0.8, 1e-9);
       }},
      {"without a run nothing moves", [](JumpAndRunGame& g) { g.isRunning = false; }, 1500,
       JumpAndRunGame::FrameResult::idle,
       [](const JumpAndRunGame& g) { EXPECT_DOUBLE_EQ(g.obstacleX, 1.2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh running game, so no state leaks from one case to the next.
    JumpAndRunGame game = runningGame();
    c.prepare(game);
    EXPECT_EQ(game.frame(c.atMs), c.result);
    c.check(game);
  }
}

// A whole run: jumping over the first obstacle scores, the next run keeps the best score.
TEST(JumpAndRunGame, JumpingOverAnObstacleScoresAndBestScoreSurvivesTheNextRun) {
  // With zeros the obstacle is the lowest and narrowest, and the pause is the shortest.
  JumpAndRunGame game(sequence({0.0, 0.0, 0.0}));  // lowest obstacle, narrowest, shortest pause
  game.jump();
  std::int64_t t = 16;
  game.frame(t);
  bool jumped = false;
  while (game.isRunning && game.score == 0 && t < 20000) {
    // The single jump fires once the obstacle is closer than 0.45. The 20000 ms cap ends the loop
    // if nothing scores.
    if (!jumped && game.obstacleX < 0.45) {
      game.jump();
      jumped = true;
    }
    t += 16;
    game.frame(t);
  }
  ASSERT_TRUE(game.isRunning) << "the jump clears the lowest obstacle";
  EXPECT_EQ(game.score, 1);
  // Standing still, the next obstacle hits the figure.
  while (game.isRunning && t < 40000) game.frame(t += 16);
  EXPECT_FALSE(game.isRunning);
  EXPECT_EQ(game.bestScore, 1);
  // A new run resets the score to 0 but keeps bestScore.
  game.jump();
  EXPECT_EQ(game.score, 0);
  EXPECT_EQ(game.bestScore, 1);
}
