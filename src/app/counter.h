#pragma once
// The persistent picture counter, PICT/pict_num.dat: the number of the next picture, two
// bytes little-endian. Renderings that share the folder take their numbers under a lock on
// the folder, so that no two of them get the same one.
#include <cstdint>

#include "output/wholefile.h"

extern const char* const PictureFolder;  // "PICT"
extern const char* const CounterFile;    // "PICT/pict_num.dat"

// The stored counter, for the start-up; 0 when the file is missing or cannot be read as a
// counter. Never waits: a file that is not a regular one counts as missing.
int16_t ReadPictureCounter();

// Holds the picture folder locked against the other renderings while it lives.
class CounterLock {
public:
  explicit CounterLock(const Folder& pictures);
  ~CounterLock();
  CounterLock(const CounterLock&) = delete;
  CounterLock& operator=(const CounterLock&) = delete;

private:
  int Fd;
};

// The number of the next picture, taken under the lock: the stored counter, 0 when there is
// none. A damaged counter (not exactly two bytes, or a value outside 0 to 9999) gives the
// number after the highest picture in the folder, 0 when there is none, and says so on
// standard error when `tell` is set. A counter that is no regular file is error 18.
int16_t TakePictureNumber(const Folder& pictures, bool tell);
// Replaces the counter whole. False when that failed; the old file then stays.
bool WritePictureCounter(const Folder& pictures, int16_t n);
// The number after n: 9999 is followed by 0.
int16_t NextPictureNumber(int16_t n);
