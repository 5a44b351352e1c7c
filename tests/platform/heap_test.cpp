#include <cstdlib>
#include <cstring>
#include <atomic>
#include <new>
#include <thread>

#include <gtest/gtest.h>

#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/machine.h"

namespace {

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
// allocation.
void* volatile sink;

template <class T>
T* Keep(T* p) {
  sink = p;
  return p;
}

// A byte `offset` from the start of a block, where the program must not reach. The address
// is hidden from the optimizer, which would otherwise take the test's stray reads for
// uninitialised data and its stray writes before a delete for dead stores.
unsigned char* Near(void* block, std::ptrdiff_t offset) {
  unsigned char* p = static_cast<unsigned char*>(block) + offset;
  asm volatile("" : "+r"(p) : : "memory");
  return p;
}

// How many blocks a walk of the heap reports.
int LiveBlocks() {
  int n = 0;
  for (heapinfo hi; heapwalk(&hi) == HEAP_OK;) ++n;
  return n;
}

void Poke(void* block, std::ptrdiff_t offset, unsigned char value) { *Near(block, offset) = value; }
unsigned char Peek(void* block, std::ptrdiff_t offset) { return *Near(block, offset); }

TEST(HeapAnyBuild, LiveHeapIsCorrectAndHasRoom) {
  char* block = Keep(new char[16]);
  EXPECT_EQ(heapcheck(), HEAP_OK);
  EXPECT_GT(coreleft(), 0u);
  delete[] block;
}

TEST_F(Heap, DamageOnEitherSideOfABlockIsFound) {
  char* block = Keep(new char[10]);
  for (std::ptrdiff_t at : {std::ptrdiff_t(-1), std::ptrdiff_t(-16), std::ptrdiff_t(10),
                            std::ptrdiff_t(25)}) {
    const unsigned char kept = Peek(block, at);
    Poke(block, at, kept ^ 0x40);
    EXPECT_EQ(heapcheck(), HEAP_CORRUPT) << "byte " << at;
    Poke(block, at, kept);
    EXPECT_EQ(heapcheck(), HEAP_OK) << "byte " << at;
  }
  // The data itself is the program's.
  std::memset(block, 0xFF, 10);
  EXPECT_EQ(heapcheck(), HEAP_OK);
  delete[] block;
}

TEST_F(Heap, ChecksCanBeSwitchedOff) {
  char* block = Keep(new char[4]);
  const unsigned char kept = Peek(block, 4);
  Poke(block, 4, kept ^ 1);
  SetHeapChecks(false);
  EXPECT_EQ(heapcheck(), HEAP_OK);
  SetHeapChecks(true);
  EXPECT_EQ(heapcheck(), HEAP_CORRUPT);
  Poke(block, 4, kept);
  EXPECT_EQ(heapcheck(), HEAP_OK);
  delete[] block;
}

// Freeing destroys the evidence, so a damaged block that is freed leaves the heap corrupt
// for good: this runs in a child process.
TEST_F(Heap, FreeingADamagedBlockKeepsTheHeapCorrupt) {
  EXPECT_EXIT(
      {
        char* block = Keep(new char[8]);
        Poke(block, 8, 0);
        delete[] block;
        std::exit(heapcheck() == HEAP_CORRUPT ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(Heap, FreeingTwiceIsFound) {
  EXPECT_EXIT(
      {
        char* block = Keep(new char[8]);
        char* volatile again = block;
        delete[] block;
        delete[] again;
        std::exit(heapcheck() == HEAP_CORRUPT ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(Heap, WalkReportsEveryLiveBlock) {
  const std::size_t sizes[] = {3, 77, 1000};
  void* blocks[3];
  for (int i = 0; i < 3; ++i) blocks[i] = ::operator new(sizes[i]);
  int found = 0, result;
  std::size_t total = 0;
  heapinfo hi;
  while ((result = heapwalk(&hi)) == HEAP_OK) {
    EXPECT_EQ(hi.in_use, 1);
    total += hi.size;
    for (int i = 0; i < 3; ++i)
      if (hi.ptr == blocks[i]) {
        EXPECT_EQ(hi.size, sizes[i]);
        ++found;
      }
  }
  EXPECT_EQ(result, HEAP_END);
  EXPECT_EQ(found, 3);
  EXPECT_EQ(total, HeapInUse());
  for (void* b : blocks) ::operator delete(b);
}

// A freed small block waits for the next one of its size class: it is not walked meanwhile,
// and when its room is taken again by a smaller block the back guard moves with the size.
TEST_F(Heap, TheRoomOfAFreedBlockIsGuardedAgain) {
  const auto first = reinterpret_cast<std::uintptr_t>(Keep(new char[160]));
  delete[] reinterpret_cast<char*>(first);
  bool walked = false;
  for (heapinfo hi; heapwalk(&hi) == HEAP_OK;)
    walked = walked || reinterpret_cast<std::uintptr_t>(hi.ptr) == first;
  EXPECT_FALSE(walked);
  char* next = Keep(new char[150]);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(next), first) << "the room is taken again";
  for (std::ptrdiff_t at : {std::ptrdiff_t(-16), std::ptrdiff_t(150), std::ptrdiff_t(165)}) {
    const unsigned char kept = Peek(next, at);
    Poke(next, at, kept ^ 0x40);
    EXPECT_EQ(heapcheck(), HEAP_CORRUPT) << "byte " << at;
    Poke(next, at, kept);
  }
  EXPECT_EQ(heapcheck(), HEAP_OK);
  delete[] next;
}

TEST_F(Heap, WalkStopsAtADamagedBlock) {
  char* block = Keep(new char[8]);
  const unsigned char kept = Peek(block, -1);
  Poke(block, -1, kept ^ 1);
  heapinfo hi;
  int result;
  while ((result = heapwalk(&hi)) == HEAP_OK) {
  }
  Poke(block, -1, kept);
  EXPECT_EQ(result, HEAP_CORRUPT);
  delete[] block;
}

TEST_F(Heap, EveryFormOfNewIsCountedAndFreed) {
  struct alignas(64) Wide {
    char c[100];
  };
  const std::size_t before = HeapInUse();
  int* one = Keep(new int(5));
  int* many = Keep(new int[10]);
  int* quiet = Keep(new (std::nothrow) int(6));
  int* quietMany = Keep(new (std::nothrow) int[3]);
  Wide* wide = Keep(new Wide);
  Wide* wides = Keep(new Wide[2]);
  Wide* quietWide = Keep(new (std::nothrow) Wide);
  const std::size_t added = HeapInUse() - before;
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide) % 64, 0u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wides) % 64, 0u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(quietWide) % 64, 0u);
  EXPECT_EQ(added, 15 * sizeof(int) + 4 * sizeof(Wide));
  EXPECT_EQ(heapcheck(), HEAP_OK);
  delete one;
  delete[] many;
  delete quiet;
  delete[] quietMany;
  delete wide;
  delete[] wides;
  ::operator delete(quietWide, std::align_val_t(64), std::nothrow);
  EXPECT_EQ(HeapInUse(), before);
  EXPECT_EQ(heapcheck(), HEAP_OK);
}

// The test framework allocates too: what happens under the limit is noted, then looked at.
TEST_F(Heap, LimitMakesAllocationFail) {
  SetHeapLimit(HeapInUse() + 100);
  const unsigned long room = coreleft();
  char* fits = Keep(new char[60]);
  const unsigned long left = coreleft();
  bool threw = false;
  try {
    static_cast<void>(Keep(new char[41]));
  } catch (const std::bad_alloc&) {
    threw = true;
  }
  char* quiet = Keep(new (std::nothrow) char[41]);
  char* rest = Keep(new char[40]);
  const unsigned long none = coreleft();
  SetHeapLimit(HeapUnlimited);
  EXPECT_EQ(room, 100u);
  EXPECT_EQ(left, 40u);
  EXPECT_TRUE(threw);
  EXPECT_EQ(quiet, nullptr);
  EXPECT_EQ(none, 0u);
  delete[] fits;
  delete[] rest;
}

TEST_F(Heap, LimitBelowWhatIsInUseRefusesEverything) {
  SetHeapLimit(HeapInUse() / 2);
  const unsigned long room = coreleft();
  char* refused = Keep(new (std::nothrow) char);
  SetHeapLimit(HeapUnlimited);
  EXPECT_EQ(room, 0u);
  EXPECT_EQ(refused, nullptr);
}

int handlerCalls = 0;

TEST_F(Heap, NewHandlerRunsUntilMemoryIsThere) {
  SetHeapLimit(HeapInUse());
  handlerCalls = 0;
  // The second call makes room: the allocation then succeeds.
  std::set_new_handler([] {
    if (++handlerCalls == 2) SetHeapLimit(HeapUnlimited);
  });
  int* p = Keep(new int(3));
  SetHeapLimit(HeapUnlimited);
  EXPECT_EQ(handlerCalls, 2);
  EXPECT_EQ(*p, 3);
  delete p;
}

TEST_F(Heap, NothrowNewReturnsNullWhenTheHandlerGivesUp) {
  SetHeapLimit(HeapInUse());
  handlerCalls = 0;
  std::set_new_handler([] {
    ++handlerCalls;
    std::set_new_handler(nullptr);
  });
  int* refused = Keep(new (std::nothrow) int);
  SetHeapLimit(HeapUnlimited);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(handlerCalls, 1);
}

TEST_F(Heap, HugeRequestsFailInsteadOfWrappingAround) {
  volatile std::size_t huge = SIZE_MAX - 8;
  EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
  EXPECT_EQ(::operator new(huge, std::align_val_t(64), std::nothrow), nullptr);
}

// The emulated PC's own memory (video memory, the queued keys and mouse buttons) is not the
// program's: the heap's walks and checks see none of it.
TEST_F(Heap, TheMachinesMemoryIsNotOnTheHeap) {
  const int before = LiveBlocks();
  VideoCard big;
  big.MemoryBlocks = 128;
  Machine pc(big);
  for (int i = 0; i < 2000; ++i) PushKey(uint8_t('a' + i % 26));
  for (int i = 0; i < 200; ++i) MouseButton(kLeftButton, i % 2 == 0);
  EXPECT_EQ(LiveBlocks(), before);
  EXPECT_EQ(Card().Memory.size(), size_t(128) * 65536);
}

// A library may allocate on a thread of its own: with two threads allocating, freeing and
// checking at once, the heap stays whole and every block is accounted for.
TEST_F(Heap, TwoThreadsShareTheHeap) {
  const int before = LiveBlocks();
  std::atomic<bool> corrupt{false};
  auto work = [&corrupt] {
    for (int i = 0; i < 20000; ++i) {
      int* a = Keep(new int[1 + i % 40]);
      double* b = Keep(new double(i));
      if (heapcheck() == HEAP_CORRUPT) corrupt = true;
      delete b;
      delete[] a;
    }
  };
  std::thread other(work);
  work();
  other.join();
  EXPECT_FALSE(corrupt);
  EXPECT_NE(heapcheck(), HEAP_CORRUPT);
  EXPECT_EQ(LiveBlocks(), before);
}

}  // namespace
