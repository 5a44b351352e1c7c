#include "platform/clock.h"

#include <gtest/gtest.h>

#include "platform/sound.h"

namespace {

TEST(Clock, DelayLetsAtLeastItsTimePass) {
  double before = ClockSeconds();
  delay(30);
  double after = ClockSeconds();
  EXPECT_GE(after - before, 0.030);
  EXPECT_GE(before, 0.0);
}

}  // namespace
