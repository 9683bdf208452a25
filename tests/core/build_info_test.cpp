/*
 * Checks that the test build is compiled for the dev track.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "build_info.h"

TEST(BuildInfo, TestBuildIsOnTheDevTrack) { EXPECT_STREQ(velmora::build::kTrackName, "dev"); }
