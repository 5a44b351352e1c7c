#pragma once
// The persistent picture counter: the number of the next picture, two bytes little-endian.
#include <cstdint>

extern const char* const CounterFile;  // "PICT/pict_num.dat"

// The stored counter; 0 when the file is missing, shorter than two bytes or holds a value
// outside 0 to 9999, so that a picture name always has four digits.
int16_t ReadPictureCounter();
// Replaces the file as a whole (a temporary file beside it, flushed to the disk, then
// renamed over it), so that it is never left short. False when that failed; the old file
// then stays.
bool WritePictureCounter(int16_t n);
