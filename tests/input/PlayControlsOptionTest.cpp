/*
 * Runs the program with an unsupported --controls value and expects exit code 2 and an error
 * listing the accepted ones.
 */
#include <gtest/gtest.h>

#include "support/RunProgram.h"

namespace {

TEST(PlayControlsOptionTest, AnUnknownControlSchemeIsABadUsageBeforeAnyWindowOpens) {
  const auto outcome = testing_support::RunOmnibus({"play", "--controls", "joystick"});
  EXPECT_EQ(outcome.code, 2);
  EXPECT_NE(outcome.err.find("--controls must be keyboard, touch or tilt, not 'joystick'"), std::string::npos) << outcome.err;
}

}  // namespace
