#pragma once
// The PC speaker and the millisecond delay, on the machine in charge (machine.h). Where no
// one can hear the speaker (a host without one), a delay while it sounds, the length of a
// beep, returns at once.
#include <atomic>

void sound(unsigned frequency);
void nosound();
void delay(unsigned milliseconds);

// The speaker's tone in Hz, 0 when silent; a host with audio plays it.
unsigned SpeakerFrequency();

struct PcSpeaker {
  std::atomic<unsigned> Tone{0};  // read by a host's audio thread
};
