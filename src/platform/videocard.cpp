#include "platform/videocard.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <utility>

#include "platform/hardware.h"

// An anonymous mapping: the system hands out zero pages as they are first touched, and takes
// them back when the memory is cleared.
VideoMemory::VideoMemory(std::size_t bytes) : Size(bytes) {
  if (bytes == 0) return;
  void* p;
  while ((p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) ==
         MAP_FAILED)
    MachineMemoryRefused();
  Bytes = static_cast<uint8_t*>(p);
}

VideoMemory::~VideoMemory() {
  if (Bytes) munmap(Bytes, Size);
}

VideoMemory::VideoMemory(VideoMemory&& other) noexcept
    : Bytes(std::exchange(other.Bytes, nullptr)), Size(std::exchange(other.Size, 0)) {}

VideoMemory& VideoMemory::operator=(VideoMemory&& other) noexcept {
  std::swap(Bytes, other.Bytes);
  std::swap(Size, other.Size);
  return *this;
}

void VideoMemory::Clear() {
  if (Bytes) madvise(Bytes, Size, MADV_DONTNEED);
}

void VideoMemory::assign(std::size_t bytes, uint8_t value) {
  std::fill(Bytes, Bytes + std::min(bytes, Size), value);
}
