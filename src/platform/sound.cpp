/*
 * Holds the tone in one atomic that sound and nosound set and SpeakerFrequency reads; delay blocks
 * the calling thread.
 */
#include "platform/sound.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
// Read by a host's audio thread.
std::atomic<unsigned> tone{0};
}  // namespace

void sound(unsigned frequency) { tone = frequency; }

void nosound() { tone = 0; }

void delay(unsigned milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

unsigned SpeakerFrequency() { return tone; }
