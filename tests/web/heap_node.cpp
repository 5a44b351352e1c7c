// The guarded heap as the page has it, built for node: in WebAssembly its region is a chain of
// segments taken as needed. Blocks larger than a segment, and many blocks spanning several,
// are usable, intact and freed, and the heap's footprint stays level while they come and go.
// Prints what fails and exits with 1; 0 when all holds.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/heap.h"

namespace {

int failures = 0;

void Expect(bool holds, const char* what) {
  if (holds) return;
  std::printf("FAIL: %s\n", what);
  ++failures;
}

// A block that grows by doubling from 4 KB to 16 MB, four segments: each new block is taken
// while the one before still lives, and is written whole.
void GrowByDoubling() {
  std::unique_ptr<char[]> block(new char[4096]);
  for (std::size_t bytes = 8192; bytes <= std::size_t(16) << 20; bytes *= 2) {
    block.reset(new char[bytes]);
    std::memset(block.get(), 0x5A, bytes);
  }
}

// Forty blocks of 300 KB live at once, about three segments, each written whole; then freed.
void ManyAcrossSegments() {
  constexpr std::size_t Blocks = 40, Bytes = 300 << 10;
  std::vector<std::unique_ptr<char[]>> blocks;
  for (std::size_t i = 0; i < Blocks; ++i) {
    blocks.emplace_back(new char[Bytes]);
    std::memset(blocks.back().get(), int(i), Bytes);
  }
  Expect(heapcheck() == HEAP_OK, "the blocks across segments are intact");
  bool kept = true;
  for (std::size_t i = 0; i < Blocks; ++i)
    for (std::size_t j = 0; j < Bytes; j += 4096) kept &= blocks[i][j] == char(i);
  Expect(kept, "each block keeps what was written to it");
}

}  // namespace

int main() {
  const std::size_t inUse = HeapInUse();
  GrowByDoubling();
  ManyAcrossSegments();
  const std::size_t level = HeapFootprint();
  for (int i = 0; i < 10; ++i) {
    GrowByDoubling();
    ManyAcrossSegments();
  }
  std::printf("footprint %zu bytes after the first round, %zu after eleven\n", level,
              HeapFootprint());
  Expect(HeapFootprint() == level, "the footprint stays level");
  Expect(HeapInUse() == inUse, "every block is freed");
  Expect(heapcheck() == HEAP_OK || heapcheck() == HEAP_EMPTY, "the heap is intact at the end");
  return failures == 0 ? 0 : 1;
}
