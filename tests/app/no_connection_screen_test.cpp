#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/widgets/jump_and_run_mini_game.h"
#include "core/widgets/no_connection_screen.h"
#include "platform/time/clock.h"

using namespace velmora;

TEST(NoConnectionScreen, ExplainsAndRetries) {
  platform::FakeClock clock;
  int retries = 0;
  NoConnectionScreen screen([&] { ++retries; }, QStringLiteral("Nicht eingeloggt"), &clock);
  QStringList texts;
  for (const QLabel* label : screen.findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(
      texts.contains(QStringLiteral("Es konnte keine Session erzeugt werden. Entweder hast du keine "
                                    "Internetverbindung oder der Server validiert falsch.")));
  EXPECT_TRUE(texts.contains(
      QStringLiteral("Während wir auf die Verbindung warten, kannst du ein bisschen spielen")));
  EXPECT_FALSE(texts.contains(QStringLiteral("Nicht eingeloggt"))) << "the failure is not shown";
  EXPECT_EQ(screen.retryButton()->text(), QStringLiteral("Velmora Restart"));
  QTest::mouseClick(screen.retryButton(), Qt::LeftButton);
  EXPECT_EQ(retries, 1);
}

// The game widget runs its frames from the clock's timer: space starts a run, the frames move
// the obstacle, a collision stops the ticker, and the next space starts again.
TEST(JumpAndRunMiniGame, KeyboardAndTimerDriveTheGameInVirtualTime) {
  platform::FakeClock clock;
  JumpAndRunMiniGame game(&clock, [] { return 0.0; });
  game.show();
  EXPECT_EQ(game.playArea().size(), QSize(420, 260));
  EXPECT_FALSE(game.tickerActive());
  EXPECT_EQ(game.scoreLine(), QStringLiteral("Score: 0   ·   Best: 0"));

  QTest::keyClick(&game, Qt::Key_Space);
  EXPECT_TRUE(game.game().isRunning);
  EXPECT_TRUE(game.tickerActive());

  clock.advance(1016);  // the first frame only takes the time; the rest moves about 0.4 per second
  EXPECT_LT(game.game().obstacleX, 1.2 - 0.35);
  EXPECT_GT(game.game().obstacleX, 1.2 - 0.45);

  // Standing still, the first obstacle hits the figure within a few seconds.
  clock.advance(5000);
  EXPECT_FALSE(game.game().isRunning);
  EXPECT_FALSE(game.tickerActive());

  QTest::keyClick(&game, Qt::Key_Space);
  EXPECT_TRUE(game.game().isRunning);
  EXPECT_DOUBLE_EQ(game.game().obstacleX, 1.2);
}

TEST(JumpAndRunMiniGame, ClickOnThePlayAreaJumpsButNotOnTheScoreLine) {
  platform::FakeClock clock;
  JumpAndRunMiniGame game(&clock, [] { return 0.5; });
  game.show();
  QTest::mouseClick(&game, Qt::LeftButton, {}, QPoint(10, 2));
  EXPECT_FALSE(game.game().isRunning);
  QTest::mouseClick(&game, Qt::LeftButton, {}, game.playArea().center());
  EXPECT_TRUE(game.game().isRunning);
  clock.advance(100);
  QTest::mouseClick(&game, Qt::LeftButton, {}, game.playArea().center());
  EXPECT_DOUBLE_EQ(game.game().velocity, 1.4);
  // Painting a running and a stopped game must not fail.
  game.grab();
}
