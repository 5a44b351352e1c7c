/*
 * Makes a square wave sample by sample, keeping phase and level between calls so that successive
 * buffers join without a jump.
 */
#include "platform/sdl/speaker.h"

#include <algorithm>

namespace {
constexpr double Volume = 0.25;
constexpr double FadeSeconds = 0.005;
}  // namespace

void Speaker::Fill(float* out, int count, unsigned frequency) {
  // At 44100 samples a second the fade spans 220.5 samples, so each moves the level by about
  // 0.0045.
  const double step = 1.0 / (FadeSeconds * Rate);
  if (frequency) Tone = frequency;
  for (int i = 0; i < count; ++i) {
    Level = frequency ? std::min(1.0, Level + step) : std::max(0.0, Level - step);
    if (Level == 0) Phase = 0;
    out[i] = static_cast<float>(Volume * Level * (Phase < 0.5 ? 1 : -1));
    Phase += static_cast<double>(Tone) / Rate;
    Phase -= static_cast<int>(Phase);
  }
}
