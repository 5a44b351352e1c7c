#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include <gtest/gtest.h>

#include "heaptest.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse.h"

namespace {

TEST(HeapAnyBuild, LiveHeapIsCorrectAndHasRoom) {
  char* block = Keep(new char[16]);
  EXPECT_EQ(heapcheck(), HEAP_OK);
  EXPECT_GT(coreleft(), 0u);
  delete[] block;
}

TEST_F(Heap, DamageOnEitherSideOfABlockIsFound) {
  char* block = Keep(new char[10]);
  for (std::ptrdiff_t at :
       {std::ptrdiff_t(-1), std::ptrdiff_t(-16), std::ptrdiff_t(10), std::ptrdiff_t(25)}) {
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

// The same for each way out: the newest block of the thread freed the short way (as the ray
// stack frees its top record), an older one, a back guard that shares a word with the data,
// and a large block; damage to either guard, at each end of it.
TEST_F(Heap, FreeingADamagedBlockByAnyWayKeepsTheHeapCorrupt) {
  struct Case {
    std::size_t size;
    bool newest;
  };
  for (const Case c : {Case{160, true}, Case{160, false}, Case{13, true}, Case{5000, true}}) {
    for (std::ptrdiff_t at : GuardBytes(c.size)) {
      EXPECT_EXIT(
          {
            char* block = Keep(new char[c.size]);
            char* younger = c.newest ? nullptr : Keep(new char[c.size]);
            Poke(block, at, Peek(block, at) ^ 0x10);
            delete[] block;
            const bool found = heapcheck() == HEAP_CORRUPT;
            delete[] younger;
            std::exit(found && heapcheck() == HEAP_CORRUPT ? 0 : 1);
          },
          testing::ExitedWithCode(0), "")
          << "size " << c.size << (c.newest ? ", newest" : ", older") << ", byte " << at;
    }
  }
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

// A block whose slot waits to be taken again (a ray-stack record freed a moment ago) takes the
// short way in and out: the limit holds for it and its bytes are counted.
TEST_F(Heap, ASlotTakenAgainIsCountedAndLimited) {
  const auto first = reinterpret_cast<std::uintptr_t>(Keep(new char[160]));
  delete[] reinterpret_cast<char*>(first);
  const std::size_t before = HeapInUse();
  SetHeapLimit(before + 159);
  bool refused = false;
  try {
    static_cast<void>(Keep(new char[160]));
  } catch (const std::bad_alloc&) {
    refused = true;
  }
  SetHeapLimit(HeapUnlimited);
  char* again = Keep(new char[160]);
  const std::size_t inUse = HeapInUse();
  delete[] again;
  EXPECT_TRUE(refused);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(again), first) << "the slot is taken again";
  EXPECT_EQ(inUse, before + 160);
  EXPECT_EQ(HeapInUse(), before);
  EXPECT_EQ(heapcheck(), HEAP_OK);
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

// Every byte of both guards, on blocks of every size up to a few words (the back guard then
// starts at every place within a word), on a large one and on one aligned wider than usual.
TEST_F(Heap, DamageToAnyGuardByteOfAnySizeIsFound) {
  struct alignas(64) Wide {
    char c[70];
  };
  std::vector<std::pair<void*, std::size_t>> blocks;
  for (std::size_t size = 1; size <= 40; ++size) blocks.emplace_back(Keep(new char[size]), size);
  blocks.emplace_back(Keep(new char[5003]), 5003);
  blocks.emplace_back(Keep(new Wide), sizeof(Wide));
  for (auto [block, size] : blocks) {
    for (std::ptrdiff_t at = -16; at < 0; ++at) {
      const unsigned char kept = Peek(block, at);
      Poke(block, at, kept ^ 0x80);
      EXPECT_EQ(heapcheck(), HEAP_CORRUPT) << "size " << size << ", byte " << at;
      Poke(block, at, kept);
    }
    for (std::ptrdiff_t at = 0; at < 16; ++at) {
      const auto past = static_cast<std::ptrdiff_t>(size) + at;
      const unsigned char kept = Peek(block, past);
      Poke(block, past, kept ^ 0x01);
      EXPECT_EQ(heapcheck(), HEAP_CORRUPT) << "size " << size << ", byte " << past;
      Poke(block, past, kept);
    }
    EXPECT_EQ(heapcheck(), HEAP_OK) << "size " << size;
  }
  delete static_cast<Wide*>(blocks.back().first);
  blocks.pop_back();
  for (auto [block, size] : blocks) delete[] static_cast<char*>(block);
  EXPECT_EQ(heapcheck(), HEAP_OK);
}

// During a rendering the checks after every push and pop leave the blocks set aside to the
// check after every row: damage to any guard byte of one of them is found by that check alone,
// and by every check again once the heap is put back.
TEST_F(Heap, DamageToABlockSetAsideIsLeftToTheRowCheck) {
  DesktopBlocks desktop;
  for (std::size_t b : {std::size_t(0), std::size_t(3), std::size_t(5), std::size_t(6),
                        std::size_t(60), std::size_t(116)}) {
    char* block = desktop.Blocks[b];
    for (std::ptrdiff_t at : GuardBytes(desktop.Sizes[b])) {
      const unsigned char kept = Peek(block, at);
      {
        SetAsideHeap aside;
        EXPECT_EQ(heapcheckaside(), HEAP_OK);
        Poke(block, at, kept ^ 0x21);
        EXPECT_NE(heapcheck(), HEAP_CORRUPT) << "block " << b << ", byte " << at;
        EXPECT_EQ(heapcheckaside(), HEAP_CORRUPT) << "block " << b << ", byte " << at;
      }
      EXPECT_EQ(heapcheck(), HEAP_CORRUPT) << "block " << b << ", byte " << at;
      Poke(block, at, kept);
      EXPECT_EQ(heapcheck(), HEAP_OK) << "block " << b << ", byte " << at;
    }
  }
}

// Blocks made while the heap is set aside are checked by every check, and a block set aside
// may be freed meanwhile: the walk and the bytes in use follow, and putting the heap back
// leaves every block guarded.
TEST_F(Heap, BlocksComeAndGoWhileTheHeapIsSetAside) {
  DesktopBlocks desktop;
  const std::size_t before = HeapInUse();
  const int blocksBefore = LiveBlocks();
  char* early = Keep(new char[77]);
  HeapSetAside();
  char* late = Keep(new char[33]);
  const unsigned char kept = Peek(late, 33);
  Poke(late, 33, kept ^ 1);
  EXPECT_EQ(heapcheck(), HEAP_CORRUPT);
  EXPECT_EQ(heapcheckaside(), HEAP_OK);
  Poke(late, 33, kept);
  delete[] early;
  EXPECT_EQ(heapcheck(), HEAP_OK);
  EXPECT_EQ(heapcheckaside(), HEAP_OK);
  EXPECT_EQ(HeapInUse(), before + 33);
  EXPECT_EQ(LiveBlocks(), blocksBefore + 1);
  HeapPutBack();
  EXPECT_EQ(heapcheck(), HEAP_OK);
  EXPECT_EQ(LiveBlocks(), blocksBefore + 1);
  for (char* block : {late, desktop.Blocks[10]}) {
    Poke(block, -1, Peek(block, -1) ^ 4);
    EXPECT_EQ(heapcheck(), HEAP_CORRUPT);
    Poke(block, -1, Peek(block, -1) ^ 4);
    EXPECT_EQ(heapcheck(), HEAP_OK);
  }
  delete[] late;
  EXPECT_EQ(HeapInUse(), before);
}

TEST_F(Heap, SettingAsideNestsAndOnlyTheOutermostPutsBack) {
  DesktopBlocks desktop;
  char* block = desktop.Blocks[7];
  const auto end = static_cast<std::ptrdiff_t>(desktop.Sizes[7]);
  HeapSetAside();
  HeapSetAside();
  HeapPutBack();
  Poke(block, end, Peek(block, end) ^ 8);
  EXPECT_NE(heapcheck(), HEAP_CORRUPT);
  EXPECT_EQ(heapcheckaside(), HEAP_CORRUPT);
  HeapPutBack();
  EXPECT_EQ(heapcheck(), HEAP_CORRUPT);
  Poke(block, end, Peek(block, end) ^ 8);
  EXPECT_EQ(heapcheck(), HEAP_OK);
}

TEST_F(Heap, FreeingABlockSetAsideTwiceIsFound) {
  EXPECT_EXIT(
      {
        char* block = Keep(new char[8]);
        char* volatile again = block;
        HeapSetAside();
        delete[] block;
        delete[] again;
        std::exit(heapcheckaside() == HEAP_CORRUPT && heapcheck() == HEAP_CORRUPT ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// The blocks set aside stay ordinary memory: the system may write into them (a read from a
// file into a buffer of the desktop during a rendering).
TEST_F(Heap, TheSystemMayWriteIntoBlocksSetAside) {
  DesktopBlocks desktop;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "pict", 4), 4);
  {
    SetAsideHeap aside;
    EXPECT_EQ(read(ends[0], desktop.Blocks[3], 4), 4) << std::strerror(errno);
  }
  close(ends[0]);
  close(ends[1]);
  EXPECT_EQ(std::memcmp(desktop.Blocks[3], "pict", 4), 0);
  EXPECT_EQ(heapcheck(), HEAP_OK);
}

// The heap takes no fault signal for itself: whoever had it before a rendering has it during
// and after it.
TEST(HeapAnyBuild, SettingTheHeapAsideLeavesTheFaultSignalAlone) {
  struct sigaction before = {};
  ASSERT_EQ(sigaction(SIGSEGV, nullptr, &before), 0);
  DesktopBlocks desktop;
  struct sigaction during = {};
  {
    SetAsideHeap aside;
    delete[] Keep(new char[20]);
    sigaction(SIGSEGV, nullptr, &during);
  }
  struct sigaction after = {};
  sigaction(SIGSEGV, nullptr, &after);
  for (const struct sigaction* now : {&during, &after}) {
    EXPECT_EQ(now->sa_flags & SA_SIGINFO, before.sa_flags & SA_SIGINFO);
    if (before.sa_flags & SA_SIGINFO)
      EXPECT_EQ(now->sa_sigaction, before.sa_sigaction);
    else
      EXPECT_EQ(now->sa_handler, before.sa_handler);
  }
}

}  // namespace
