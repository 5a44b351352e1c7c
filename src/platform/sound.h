#pragma once
// The PC speaker and the millisecond delay.
void sound(unsigned frequency);
void nosound();
void delay(unsigned milliseconds);

// The speaker's tone in Hz, 0 when silent; a host with audio plays it.
unsigned SpeakerFrequency();
