#include "platform/clock.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "platform/sound.h"

namespace {

// A host whose machine has a speaker someone can hear.
class Loudspeaker : public HeadlessHost {
public:
  using HeadlessHost::HeadlessHost;
  bool HasSpeaker() const override { return true; }
};

TEST(Clock, DelayLetsAtLeastItsTimePass) {
  Machine pc;
  double before = ClockSeconds();
  delay(30);
  double after = ClockSeconds();
  EXPECT_GE(after - before, 0.030);
  EXPECT_GE(before, 0.0);
}

// The length of a beep is waited for only where the speaker can be heard; a plain delay is
// waited for everywhere.
TEST(Clock, ABeepTakesItsTimeOnlyWhereItCanBeHeard) {
  struct Case {
    bool Speaker;
    unsigned Tone;
    bool Waits;
  };
  const Case cases[] = {{true, 800, true}, {true, 0, true}, {false, 0, true}, {false, 800, false}};
  for (const Case& c : cases) {
    Machine pc;
    const std::unique_ptr<HeadlessHost> host =
        c.Speaker ? std::make_unique<Loudspeaker>(pc) : std::make_unique<HeadlessHost>(pc);
    // A wait of 20 s that is skipped leaves the clock far below it.
    const unsigned ms = c.Waits ? 30 : 20000;
    sound(c.Tone);
    const double before = ClockSeconds();
    delay(ms);
    const double took = ClockSeconds() - before;
    nosound();
    if (c.Waits)
      EXPECT_GE(took, 0.030) << "speaker " << c.Speaker << ", tone " << c.Tone;
    else
      EXPECT_LT(took, 10.0) << "the beep was waited for although no one can hear it";
  }
}

}  // namespace
