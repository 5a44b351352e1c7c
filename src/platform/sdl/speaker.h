#pragma once
// The PC speaker's square wave as audio samples. The level moves to its target over a few
// milliseconds at every start and stop, so a beep starts and ends without a click.

struct Speaker {
  int Rate = 44100;   // samples per second
  double Phase = 0;   // position in the current period, 0 ... 1
  double Level = 0;   // loudness now, 0 ... 1
  unsigned Tone = 0;  // the tone sounding now, kept while it fades out

  // Fills `count` samples in -1 ... 1 for the speaker at `frequency` Hz (0: silent).
  void Fill(float* out, int count, unsigned frequency);
};
