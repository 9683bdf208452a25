#include <gtest/gtest.h>

#include "core/logging/app_logger.h"
#include "core/providers/super_global_provider.h"
#include "core/shell/app_message/app_message_provider.h"
#include "core/utils/server_text.h"
#include "platform/state/provider_container.h"

#include <QTextDocument>

namespace velmora::test {
namespace {

const QString kJwt = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI0NzExIiwiZXhwIjoxfQ.c2lnbmF0dXJl");

TEST(ServerTextTest, ShownTextIsCutToTheLimitWithoutSplittingACharacter) {
  const QString emoji = QStringLiteral("\U0001F44B");  // two UTF-16 units
  struct Case {
    const char* name;
    QString text;
    QString expected;
  };
  const QString limitLong(kShownServerTextLimit, QLatin1Char('a'));
  // A pair that would straddle the cut is dropped whole.
  const QString straddling = QString(kShownServerTextLimit - 2, QLatin1Char('b')) + emoji + QStringLiteral("cc");
  const Case cases[] = {
      {"short", QStringLiteral("Der Bestätigungscode ist ungültig."),
       QStringLiteral("Der Bestätigungscode ist ungültig.")},
      {"exactly the limit", limitLong, limitLong},
      {"one over", limitLong + QLatin1Char('z'), limitLong.left(kShownServerTextLimit - 1) + QChar(0x2026)},
      {"pair at the cut", straddling, QString(kShownServerTextLimit - 2, QLatin1Char('b')) + QChar(0x2026)},
      {"empty", QString(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString shown = shownServerText(c.text);
    EXPECT_EQ(shown, c.expected);
    EXPECT_LE(shown.size(), kShownServerTextLimit);
    EXPECT_EQ(shownServerText(shown), shown) << "shortening twice changes nothing";
  }
}

// What a tool tip shows for `tip`: Qt reads it as rich text whenever it looks like markup.
QString toolTipAsShown(const QString& tip) {
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText();
}

TEST(ServerTextTest, ToolTipsShowServerTextLiterally) {
  const QString texts[] = {
      QStringLiteral("<b>x</b>"),
      QStringLiteral("<a href=\"https://example.org\">Jugendgruppe</a>"),
      QStringLiteral("<img src=\"nope.png\"> Chor"),
      QStringLiteral("Müller & Söhne"),
      QStringLiteral("a &lt; b"),
      QStringLiteral("Kirchgemeinde  Nord"),
      QStringLiteral("<qt>Ministranten"),
  };
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(toolTipAsShown(serverToolTip(text)), text);
  }
  // A plain text stays as it is, so it reads the same everywhere else.
  EXPECT_EQ(serverToolTip(QStringLiteral("Müller & Söhne")), QStringLiteral("Müller & Söhne"));
  EXPECT_TRUE(serverToolTip(QString()).isEmpty());
}

TEST(ServerTextTest, ToolTipsOfHugeTextsAreCut) {
  const QString huge = QStringLiteral("<b>") + QString(1 << 20, QLatin1Char('x'));
  const QString tip = serverToolTip(huge);
  EXPECT_LT(tip.size(), 2 * kShownServerTextLimit);
  EXPECT_EQ(toolTipAsShown(tip), shownServerText(huge));
}

TEST(ServerTextTest, BodiesWithATokenAreWithheldOthersAreShortened) {
  struct Case {
    const char* name;
    QByteArray body;
    bool withheld;
  };
  const Case cases[] = {
      {"plain error", "Bad Gateway", false},
      {"message about tokens", R"({"message":"Refresh-Token ungültig.","accessToken":""})", false},
      {"access token field", R"({"isSuccess":true,"accessToken":"abc","refreshToken":"def"})", true},
      {"refresh token, other case", R"({"Refresh_Token" : "x"})", true},
      {"bare JWT in a proxy page", "<html>" + kJwt.toLatin1() + "</html>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString logged = loggableResponseBody(c.body);
    EXPECT_EQ(logged == kWithheldTokenBody, c.withheld) << logged.toStdString();
  }
  const QString huge = loggableResponseBody(QByteArray(2 * 1024 * 1024, 'x'));
  EXPECT_EQ(huge.size(), kLoggedServerTextLimit);
  EXPECT_TRUE(huge.endsWith(QChar(0x2026)));
}

// Where a long server text enters the interface, the whole of it (within the log's own cap) is
// logged once; the shortened text is what stays.
TEST(ServerTextTest, ShorteningForTheInterfaceLogsTheTextCapped) {
  int sink = 0;
  std::vector<DebugLogEntry> entries;
  AppLogger::attachDebugSink(&sink, [&](const DebugLogEntry& e) { entries.push_back(e); });
  const QString huge = QStringLiteral("Fehler ") + QString(2 * 1024 * 1024, QLatin1Char('y'));
  const QString shown = shownServerText(huge, QStringLiteral("AuthNotifier"));
  (void)shownServerText(QStringLiteral("kurz"), QStringLiteral("AuthNotifier"));
  AppLogger::detachDebugSink(&sink);

  EXPECT_EQ(shown.size(), kShownServerTextLimit);
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Fehler yyy")));
  ASSERT_EQ(entries.size(), 1u) << "only the shortened text is logged";
  EXPECT_EQ(entries[0].source, QStringLiteral("AuthNotifier"));
  ASSERT_TRUE(entries[0].data.has_value());
  EXPECT_EQ(entries[0].data->value("length").toLongLong(), huge.size());
  const QString text = entries[0].data->value("text").toString();
  EXPECT_EQ(text.size(), kLoggedServerTextLimit);
  EXPECT_TRUE(text.startsWith(QStringLiteral("Fehler yyy")));
}

// Both buses carry server texts to the screen (a failed call's message, a file name); neither
// hands a card more than a message can show.
TEST(ServerTextTest, ErrorBusAndMessagesShowAtMostTheLimit) {
  const QString huge = QStringLiteral("Serverfehler: ") + QString(2 * 1024 * 1024, QLatin1Char('z'));
  platform::ProviderContainer container;
  container.notifier(errorBusProvider).show(huge);
  const auto event = container.read(errorBusProvider);
  ASSERT_TRUE(event.has_value());
  EXPECT_LE(event->message.size(), kShownServerTextLimit);
  EXPECT_TRUE(event->message.startsWith(QStringLiteral("Serverfehler: zzz")));

  auto& bus = container.notifier(appMessageBusProvider);
  bus.error(huge);
  const int progress = bus.showProgress(QStringLiteral("Hochladen"), std::nullopt, 2);
  bus.updateProgress(progress, 1, huge, huge, std::nullopt, 2);
  const auto during = container.read(appMessageBusProvider);
  ASSERT_EQ(during.size(), 2);
  for (const AppMessage& m : during) EXPECT_LE(m.message.size(), kShownServerTextLimit);
  ASSERT_TRUE(during[1].progress && during[1].progress->detail);
  EXPECT_LE(during[1].progress->detail->size(), kShownServerTextLimit);
  bus.finishProgress(progress, huge, std::nullopt, AppMessageType::error);
  for (const AppMessage& m : container.read(appMessageBusProvider))
    EXPECT_LE(m.message.size(), kShownServerTextLimit);
}

}  // namespace
}  // namespace velmora::test
