/*
 * Checks that the test host counts as a desktop platform and that in deviceClassFor the desktop
 * flag wins over any screen size; for other platforms a side below 600 on either axis gives
 * mobile, while 600 by 900 gives tablet.
 */
#include "core/extensions/context_extensions.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(ContextExtensions, DeviceClass) {
  EXPECT_TRUE(ContextExtensions::isDesktopPlatform());
  EXPECT_EQ(ContextExtensions::isDesktopLayout(), ContextExtensions::isDesktopPlatform());
  EXPECT_EQ(ContextExtensions::deviceClass(), DeviceClass::desktop);
  const struct {
    bool desktop;
    QSizeF screen;
    DeviceClass expected;
  } cases[] = {{true, {320, 480}, DeviceClass::desktop},
               {false, {599, 900}, DeviceClass::mobile},
               {false, {900, 599}, DeviceClass::mobile},
               {false, {600, 900}, DeviceClass::tablet}};
  for (const auto& c : cases) EXPECT_EQ(ContextExtensions::deviceClassFor(c.desktop, c.screen), c.expected);
}

}  // namespace
}  // namespace velmora
