/*
 * Keeps the number of the next picture as two bytes in a file inside the picture folder. Reading
 * sorts the file into one of four states, and the two public readers answer these differently: one
 * falls back to 0, the other rebuilds a damaged number from the picture files present or reports a
 * refusal. Numbers run from 0 to 9999 and then start again at 0.
 */
#include "app/counter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

const char* const PictureFolder = "PICT";
const char* const CounterName = "pict_num.dat";
const char* const CounterFile = "PICT/pict_num.dat";

namespace {

constexpr int16_t LastNumber = 9999;

enum class Stored { Missing, Whole, Damaged, Refused };

// Reads the counter without waiting: only a regular file, opened without blocking. A counter
// refused gets the reason in `why`.
Stored ReadCounter(int folder, int16_t& value, const char*& why) {
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; O_NOFOLLOW makes a symbolic
  // link fail here, which counts as Refused.
  const int fd = openat(folder, CounterName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = strerror(errno);
    return errno == ENOENT ? Stored::Missing : Stored::Refused;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a regular file";
    close(fd);
    return Stored::Refused;
  }
  // One byte more than a valid counter has, so that a longer file gives n == 3 and counts as
  // Damaged.
  unsigned char b[3];
  ssize_t n = 0, got;
  while (n < 3 && (got = read(fd, b + n, 3 - n)) > 0) n += got;
  if (got < 0) why = strerror(errno);
  close(fd);
  if (got < 0) return Stored::Refused;
  // Low byte first: 0F 27 is 9999 and valid, 10 27 is 10000 and Damaged; a high byte from 80 up
  // turns negative.
  value = int16_t(b[0] | b[1] << 8);
  return n == 2 && value >= 0 && value <= LastNumber ? Stored::Whole : Stored::Damaged;
}

// The number of a picture file "pictNNNN.tga", ".dat" or ".png"; -1 for any other name.
int PictureNumber(const char* name) {
  if (strlen(name) != 12 || strncmp(name, "pict", 4) != 0) return -1;
  if (strcmp(name + 8, ".tga") != 0 && strcmp(name + 8, ".dat") != 0 &&
      strcmp(name + 8, ".png") != 0)
    return -1;
  int n = 0;
  for (int i = 4; i < 8; ++i) {
    if (!isdigit(static_cast<unsigned char>(name[i]))) return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// The number after the highest picture in the folder; 0 when there is none.
int16_t AfterHighestPicture(int folder) {
  int highest = -1;
  // closedir closes its descriptor, so it gets a duplicate; the two share one read position, hence
  // the rewind.
  const int fd = dup(folder);
  if (DIR* d = fd >= 0 ? fdopendir(fd) : nullptr) {
    rewinddir(d);
    while (const dirent* e = readdir(d))
      if (const int n = PictureNumber(e->d_name); n > highest) highest = n;
    closedir(d);
  } else if (fd >= 0) {
    close(fd);
  }
  return highest < 0 ? 0 : NextPictureNumber(int16_t(highest));
}

}  // namespace

int16_t ReadPictureCounter() {
  Folder pictures(PictureFolder);
  int16_t value = 0;
  const char* why = nullptr;
  return pictures.Fd >= 0 && ReadCounter(pictures.Fd, value, why) == Stored::Whole ? value : 0;
}

// Returns -1 only for a refused counter; test that and not `refused`, which a missing file sets
// too.
int16_t TakePictureNumber(const Folder& pictures, bool tell, const char*& refused) {
  int16_t value = 0;
  switch (ReadCounter(pictures.Fd, value, refused)) {
    case Stored::Missing: return 0;
    case Stored::Whole: return value;
    case Stored::Refused: return -1;
    case Stored::Damaged: break;
  }
  value = AfterHighestPicture(pictures.Fd);
  if (tell)
    fprintf(stderr, "bokal: %s is damaged; the next picture is %s/pict%.4u.tga\n", CounterFile,
            PictureFolder, unsigned(value));
  return value;
}

const char* WritePictureCounter(WholeFile& counter, int16_t n) {
  if (!counter.F) return strerror(counter.Error);
  // The byte order that ReadCounter expects.
  const unsigned char b[2] = {uint8_t(n), uint8_t(n >> 8)};
  const ssize_t written = Calls.Write(fileno(counter.F), b, 2);
  if (written != 2) return strerror(written < 0 ? errno : ENOSPC);  // a short write: disk full
  return counter.Write();
}

int16_t NextPictureNumber(int16_t n) { return n == LastNumber ? 0 : int16_t(n + 1); }
