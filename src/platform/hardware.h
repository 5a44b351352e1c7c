#pragma once
// Memory of the emulated PC itself: its video memory, the BIOS's ROM and keyboard buffer, the
// mouse driver's queue. Like the hardware and the resident drivers they stand for, these lie
// outside the program's heap, so that its walks and checks see only the program's own blocks.
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <new>
#include <vector>

template <class T>
struct HardwareAllocator {
  using value_type = T;

  HardwareAllocator() = default;
  template <class U>
  HardwareAllocator(const HardwareAllocator<U>&) {}

  T* allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    if (void* p = std::malloc(n * sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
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
