#pragma once
// The persistent picture counter, PICT/pict_num.dat: the number of the next picture, two
// bytes little-endian. Renderings that share the folder take their numbers under the
// folder's lock (FolderLock), so that no two of them get the same one.
#include <cstdint>

#include "output/wholefile.h"

extern const char* const PictureFolder;  // "PICT"
extern const char* const CounterName;    // "pict_num.dat", in the picture folder
extern const char* const CounterFile;    // "PICT/pict_num.dat"

// The stored counter, for the start-up; 0 when the file is missing or cannot be read as a
// counter. Never waits: a file that is not a regular one counts as missing.
int16_t ReadPictureCounter();

// The number of the next picture, taken under the folder's lock: the stored counter, 0 when
// there is none. A damaged counter (not exactly two bytes, or a value outside 0 to 9999)
// gives the number after the highest picture in the folder, 0 when there is none, and says
// so on standard error when `tell` is set. A counter that is no regular file, or that cannot
// be read, gives -1 with the reason in `refused`.
int16_t TakePictureNumber(const Folder& pictures, bool tell, const char*& refused);
// Writes the counter `n` into the temporary file `counter`, which is then put in place as
// CounterName, and sends it on its way to the disk (WholeFile::Write; its Sync is the
// caller's). The system's reason when that failed, else null.
const char* WritePictureCounter(WholeFile& counter, int16_t n);
// The number after n: 9999 is followed by 0.
int16_t NextPictureNumber(int16_t n);
