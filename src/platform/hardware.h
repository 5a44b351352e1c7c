#pragma once
// Memory of the emulated PC itself: its video memory, the BIOS's ROM and keyboard buffer, the
// mouse driver's queue. Like the hardware and the resident drivers they stand for, these lie
// outside the program's heap, so that its walks and checks see only the program's own blocks.
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <new>
#include <vector>

// Memory of the machine that cannot be had is handled as a failed new: the new handler runs
// (it may make room, or end the program with error 4); without one, std::bad_alloc.
inline void MachineMemoryRefused() {
  std::new_handler handler = std::get_new_handler();
  if (handler == nullptr) throw std::bad_alloc();
  handler();
}

template <class T>
struct HardwareAllocator {
  using value_type = T;

  HardwareAllocator() = default;
  template <class U>
  HardwareAllocator(const HardwareAllocator<U>&) {}

  T* allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    for (;;) {
      if (void* p = std::malloc(n * sizeof(T))) return static_cast<T*>(p);
      MachineMemoryRefused();
    }
  }
  void deallocate(T* p, std::size_t) { std::free(p); }

  template <class U>
  bool operator==(const HardwareAllocator<U>&) const {
    return true;
  }
};

template <class T>
using HardwareVector = std::vector<T, HardwareAllocator<T>>;
template <class T>
using HardwareDeque = std::deque<T, HardwareAllocator<T>>;
