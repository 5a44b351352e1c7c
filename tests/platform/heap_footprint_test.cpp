// The heap's memory stays level while the program frees what it makes: a page that renders
// for hours must not take a little more memory with every rendering.
#include <cstddef>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "heaptest.h"
#include "platform/heap.h"

namespace {

// A block that grows as a vector does, by doubling, from 4 KB to 2 MB: each new block is
// taken while the one before still lives.
void GrowByDoubling() {
  std::unique_ptr<char[]> block(Keep(new char[4096]));
  for (std::size_t bytes = 8192; bytes <= std::size_t(2) << 20; bytes *= 2)
    block.reset(Keep(new char[bytes]));
}

TEST_F(Heap, FootprintStaysLevelWhileABlockGrowsByDoubling) {
  GrowByDoubling();
  const std::size_t level = HeapFootprint();
  for (int i = 0; i < 20; ++i) GrowByDoubling();
  EXPECT_EQ(HeapFootprint(), level);
}

// Fifty large blocks of random sizes, each replaced again and again: the footprint may grow
// with the fragments between the live blocks, never with the number of replacements.
TEST_F(Heap, FootprintIsBoundedWhileLargeBlocksOfAnySizeAreReplaced) {
  constexpr std::size_t Live = 50, Least = 300, Most = 200000;
  const std::size_t before = HeapFootprint();
  std::mt19937 random(23);
  std::vector<std::unique_ptr<char[]>> blocks(Live);
  for (int i = 0; i < 20000; ++i) {
    const std::size_t bytes = Least + random() % (Most - Least);
    blocks[random() % Live].reset(Keep(new char[bytes]));
  }
  EXPECT_LT(HeapFootprint() - before, 2 * Live * Most);
}

}  // namespace
