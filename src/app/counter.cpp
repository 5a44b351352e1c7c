#include "app/counter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

const char* const CounterFile = "PICT/pict_num.dat";

int16_t ReadPictureCounter() {
  FILE* F = fopen(CounterFile, "rb");
  if (!F) return 0;
  unsigned char b[2];
  const size_t n = fread(b, 1, 2, F);
  fclose(F);
  const int16_t value = int16_t(b[0] | b[1] << 8);
  return n == 2 && value >= 0 && value <= 9999 ? value : 0;
}

bool WritePictureCounter(int16_t n) {
  const std::string temporary = std::string(CounterFile) + "." + std::to_string(getpid());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return false;
  const unsigned char b[2] = {uint8_t(n), uint8_t(n >> 8)};
  bool ok = write(fd, b, 2) == 2 && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temporary.c_str(), CounterFile) == 0;
  if (!ok) {
    unlink(temporary.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const int dir = open("PICT", O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}
