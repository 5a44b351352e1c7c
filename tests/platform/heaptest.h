#pragma once
// What the heap's tests share: a fixture that skips where the heap steps aside, blocks the
// compiler cannot leave out, and stray reads and writes around a block.
#include <atomic>
#include <cstddef>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "platform/heap.h"

class Heap : public testing::Test {
protected:
  void SetUp() override {
    if (!HeapGuarded) GTEST_SKIP() << "the sanitizer build uses the sanitizers' own heap";
  }
  void TearDown() override {
    SetHeapLimit(HeapUnlimited);
    std::set_new_handler(nullptr);
    SetHeapChecks(true);
  }
};

// Hands a new block's address to the outside, so that the compiler cannot leave out the
// allocation. Threads do it at once.
inline std::atomic<void*> sink;

template <class T>
T* Keep(T* p) {
  sink.store(p, std::memory_order_relaxed);
  return p;
}

// A byte `offset` from the start of a block, where the program must not reach. The address
// is hidden from the optimizer, which would otherwise take the test's stray reads for
// uninitialised data and its stray writes before a delete for dead stores.
inline unsigned char* Near(void* block, std::ptrdiff_t offset) {
  unsigned char* p = static_cast<unsigned char*>(block) + offset;
  asm volatile("" : "+r"(p) : : "memory");
  return p;
}

// The stray accesses are atomic: another thread's check may read the same byte meanwhile.
inline void Poke(void* block, std::ptrdiff_t offset, unsigned char value) {
  std::atomic_ref(*Near(block, offset)).store(value, std::memory_order_relaxed);
}
inline unsigned char Peek(void* block, std::ptrdiff_t offset) {
  return std::atomic_ref(*Near(block, offset)).load(std::memory_order_relaxed);
}

// How many blocks a walk of the heap reports.
inline int LiveBlocks() {
  int n = 0;
  for (heapinfo hi; heapwalk(&hi) == HEAP_OK;) ++n;
  return n;
}

// The blocks a desktop holds while it renders: windows, texts, pictures of various sizes.
class DesktopBlocks {
public:
  DesktopBlocks() {
    const std::size_t sizes[] = {24, 40, 100, 256, 300, 5000, 65535};
    for (int i = 0; i < 117; ++i) {
      Sizes.push_back(sizes[i % 7]);
      Blocks.push_back(Keep(new char[Sizes.back()]));
    }
  }
  ~DesktopBlocks() {
    for (char* b : Blocks) delete[] b;
  }
  DesktopBlocks(const DesktopBlocks&) = delete;
  DesktopBlocks& operator=(const DesktopBlocks&) = delete;
  std::vector<char*> Blocks;
  std::vector<std::size_t> Sizes;
};

// Where a block's guards lie, as offsets from its data: both ends of each guard.
inline std::vector<std::ptrdiff_t> GuardBytes(std::size_t size) {
  const auto n = static_cast<std::ptrdiff_t>(size);
  return {-16, -9, -8, -1, n, n + 7, n + 8, n + 15};
}
