#include "platform/widgets/embedded_web_view.h"

#include <gtest/gtest.h>

using namespace velmora::platform;

namespace {

// The engine ends the whole program when it starts as root with its sandbox on; the program asks
// first and does without web pages then.
TEST(EmbeddedWebViewTest, TheEngineIsNotStartedAsRootWithItsSandboxOn) {
  struct Case {
    const char* what;
    bool root;
    QStringList arguments;
    QByteArray flags;
    bool environmentSwitch;
    bool blocked;
  };
  const std::vector<Case> cases = {
      {"a user", false, {QStringLiteral("velmora")}, {}, false, false},
      {"root", true, {QStringLiteral("velmora")}, {}, false, true},
      {"root, other flags", true, {QStringLiteral("velmora")}, "--disable-gpu --no-sandboxing", false, true},
      {"root, sandbox off by argument", true, {QStringLiteral("velmora"), QStringLiteral("--no-sandbox")}, {},
       false, false},
      {"root, sandbox off by the engine's flags", true, {QStringLiteral("velmora")}, "--disable-gpu --no-sandbox",
       false, false},
      {"root, sandbox off by the environment", true, {QStringLiteral("velmora")}, {}, true, false},
  };
  for (const Case& tc : cases) {
    const std::optional<QString> blocker = webEngineStartBlocker(tc.root, tc.arguments, tc.flags, tc.environmentSwitch);
    EXPECT_EQ(blocker.has_value(), tc.blocked) << tc.what;
  }
}

}  // namespace
