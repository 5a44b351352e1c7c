#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse.h"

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
std::vector<std::ptrdiff_t> GuardBytes(std::size_t size) {
  const auto n = static_cast<std::ptrdiff_t>(size);
  return {-16, -9, -8, -1, n, n + 7, n + 8, n + 15};
}

// The desktop's blocks were made before the freeze and lie on read-only pages: damage to any
// guard byte of a small, a middle and a large one, and of the first and the last, is found at
// the very next check, also when the page has been written before.
TEST_F(Heap, DamageToAFrozenBlockIsFoundAtTheNextCheck) {
  DesktopBlocks desktop;
  FrozenHeap frozen;
  EXPECT_EQ(heapcheck(), HEAP_OK);
  for (std::size_t b : {std::size_t(0), std::size_t(3), std::size_t(5), std::size_t(6),
                        std::size_t(60), std::size_t(116)}) {
    char* block = desktop.Blocks[b];
    for (std::ptrdiff_t at : GuardBytes(desktop.Sizes[b])) {
      const unsigned char kept = Peek(block, at);
      Poke(block, at, kept ^ 0x21);
      EXPECT_EQ(heapcheck(), HEAP_CORRUPT) << "block " << b << ", byte " << at;
      Poke(block, at, kept);
      EXPECT_EQ(heapcheck(), HEAP_OK) << "block " << b << ", byte " << at;
    }
  }
}

// The program goes on writing its own data in frozen blocks; what it writes stays there.
TEST_F(Heap, DataOfFrozenBlocksStaysWritable) {
  DesktopBlocks desktop;
  {
    FrozenHeap frozen;
    for (std::size_t b = 0; b < desktop.Blocks.size(); ++b)
      std::memset(desktop.Blocks[b], int(b), desktop.Sizes[b]);
    EXPECT_EQ(heapcheck(), HEAP_OK);
  }
  for (std::size_t b = 0; b < desktop.Blocks.size(); ++b) {
    EXPECT_EQ(static_cast<unsigned char>(desktop.Blocks[b][0]), b);
    EXPECT_EQ(static_cast<unsigned char>(desktop.Blocks[b][desktop.Sizes[b] - 1]), b);
  }
  EXPECT_EQ(heapcheck(), HEAP_OK);
}

// Blocks made during the freeze are checked as before, and a frozen block may be freed then:
// the walk, the bytes in use and the checks follow, and the thaw leaves every block guarded.
TEST_F(Heap, BlocksComeAndGoDuringTheFreeze) {
  DesktopBlocks desktop;
  const std::size_t before = HeapInUse();
  const int blocksBefore = LiveBlocks();
  char* early = Keep(new char[77]);
  HeapFreeze();
  char* late = Keep(new char[33]);
  const unsigned char kept = Peek(late, 33);
  Poke(late, 33, kept ^ 1);
  EXPECT_EQ(heapcheck(), HEAP_CORRUPT);
  Poke(late, 33, kept);
  delete[] early;
  EXPECT_EQ(heapcheck(), HEAP_OK);
  EXPECT_EQ(HeapInUse(), before + 33);
  EXPECT_EQ(LiveBlocks(), blocksBefore + 1);
  HeapThaw();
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

TEST_F(Heap, FreezesNestAndOnlyTheOutermostThaws) {
  DesktopBlocks desktop;
  char* block = desktop.Blocks[7];
  const auto end = static_cast<std::ptrdiff_t>(desktop.Sizes[7]);
  HeapFreeze();
  HeapFreeze();
  HeapThaw();
  Poke(block, end, Peek(block, end) ^ 8);
  EXPECT_EQ(heapcheck(), HEAP_CORRUPT);
  Poke(block, end, Peek(block, end) ^ 8);
  HeapThaw();
  EXPECT_EQ(heapcheck(), HEAP_OK);
}

TEST_F(Heap, FreeingAFrozenBlockTwiceIsFound) {
  EXPECT_EXIT(
      {
        char* block = Keep(new char[8]);
        char* volatile again = block;
        HeapFreeze();
        delete[] block;
        delete[] again;
        std::exit(heapcheck() == HEAP_CORRUPT ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// The freeze takes only the faults on its own pages: another fault goes to the handler that
// was there before.
TEST_F(Heap, OtherFaultsReachTheEarlierHandler) {
  EXPECT_EXIT(
      {
        struct sigaction own = {};
        own.sa_handler = [](int) { _exit(7); };
        sigaction(SIGSEGV, &own, nullptr);
        char* block = Keep(new char[8]);
        FrozenHeap frozen;
        block[0] = 1;
        void* closed = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *Near(closed, 0) = 1;
        std::exit(0);
      },
      testing::ExitedWithCode(7), "");
}

// How long a threaded test may take at most before it gives up.
constexpr auto Patience = std::chrono::seconds(20);

// Threads that make and free blocks the way the ray stack does, each check labelled by where
// it runs. Once `damaged` is set, each thread notes the label and the result of its first
// check that begins after it.
class Workers {
public:
  static constexpr int Count = 8;

  explicit Workers() {
    for (int t = 0; t < Count; ++t) threads.emplace_back([this, t] { Run(t); });
  }
  ~Workers() { Stop(); }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  void Stop() {
    stop = true;
    for (std::thread& t : threads)
      if (t.joinable()) t.join();
  }
  // Waits until every thread has checked after `damaged` was set.
  bool AllChecked() {
    const auto end = std::chrono::steady_clock::now() + Patience;
    while (std::chrono::steady_clock::now() < end) {
      if (seen.load() == Count) return true;
      std::this_thread::yield();
    }
    return false;
  }

  std::atomic<bool> damaged{false};
  std::string label[Count];
  int result[Count] = {};

private:
  void Check(int t, const char* where, bool& noted) {
    const bool after = damaged.load();
    const int r = heapcheck();
    if (after && !noted) {
      label[t] = where;
      result[t] = r;
      noted = true;
      ++seen;
    }
  }
  void Run(int t) {
    bool noted = false;
    const auto end = std::chrono::steady_clock::now() + Patience;
    while (!stop && std::chrono::steady_clock::now() < end) {
      char* record = Keep(new char[120]);
      Check(t, "Put", noted);
      delete[] record;
      Check(t, "Get", noted);
    }
  }

  std::vector<std::thread> threads;
  std::atomic<bool> stop{false};
  std::atomic<int> seen{0};
};

// A shared block (made by the first thread, frozen or not) damaged while eight threads work:
// the first check of every thread after the damage finds it.
TEST_F(Heap, DamageToASharedBlockIsFoundByEveryThreadsNextCheck) {
  for (bool freeze : {false, true}) {
    DesktopBlocks desktop;
    if (freeze) HeapFreeze();
    char* block = desktop.Blocks[40];
    const unsigned char kept = Peek(block, -3);
    {
      Workers workers;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      Poke(block, -3, kept ^ 0x10);
      workers.damaged = true;
      ASSERT_TRUE(workers.AllChecked()) << "freeze " << freeze;
      workers.Stop();
      for (int t = 0; t < Workers::Count; ++t) {
        EXPECT_EQ(workers.result[t], HEAP_CORRUPT) << "freeze " << freeze << ", thread " << t;
        EXPECT_TRUE(workers.label[t] == "Put" || workers.label[t] == "Get");
      }
    }
    Poke(block, -3, kept);
    if (freeze) HeapThaw();
    EXPECT_EQ(heapcheck(), HEAP_OK);
  }
}

// A write that another thread makes to a frozen page is trapped on that thread, and the first
// thread's next check sees the damage.
TEST_F(Heap, DamageByAnotherThreadToAFrozenBlockIsFound) {
  DesktopBlocks desktop;
  FrozenHeap frozen;
  char* block = desktop.Blocks[4];
  const auto end = static_cast<std::ptrdiff_t>(desktop.Sizes[4]);
  const unsigned char kept = Peek(block, end);
  std::thread([block, end, kept] { Poke(block, end, kept ^ 0x80); }).join();
  EXPECT_EQ(heapcheck(), HEAP_CORRUPT);
  Poke(block, end, kept);
  EXPECT_EQ(heapcheck(), HEAP_OK);
}

// A thread's own record damaged by another thread while seven more work: the owner's next
// check finds it, labelled by where it runs.
TEST_F(Heap, DamageToAThreadsRecordIsFoundAtItsNextCheck) {
  Workers others;
  std::atomic<char*> record{nullptr};
  std::atomic<bool> poked{false};
  int resultBefore = 0, resultAfter = 0, resultRestored = 0;
  std::atomic<bool> restored{false};
  std::thread owner([&] {
    char* r = Keep(new char[120]);
    resultBefore = heapcheck();
    record = r;
    const auto end = std::chrono::steady_clock::now() + Patience;
    while (!poked && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    resultAfter = heapcheck();
    record = nullptr;
    while (!restored && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    resultRestored = heapcheck();
    delete[] r;
  });
  const auto end = std::chrono::steady_clock::now() + Patience;
  while (record == nullptr && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  char* r = record;
  ASSERT_NE(r, nullptr);
  const unsigned char kept = Peek(r, 125);
  Poke(r, 125, kept ^ 2);
  poked = true;
  while (record != nullptr && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  Poke(r, 125, kept);
  restored = true;
  owner.join();
  others.Stop();
  EXPECT_EQ(resultBefore, HEAP_OK);
  EXPECT_EQ(resultAfter, HEAP_CORRUPT);
  EXPECT_EQ(resultRestored, HEAP_OK);
  EXPECT_EQ(heapcheck(), HEAP_OK);
}

// Sixteen threads allocating, freeing and checking at once, with and without a freeze: the
// heap stays whole and every block is accounted for.
TEST_F(Heap, ManyThreadsKeepTheHeapWhole) {
  for (bool freeze : {false, true}) {
    DesktopBlocks desktop;
    std::atomic<int> corrupt{0};
    std::vector<std::thread> threads;
    threads.reserve(16);
    const int before = LiveBlocks();
    const std::size_t bytes = HeapInUse();
    if (freeze) HeapFreeze();
    for (int t = 0; t < 16; ++t)
      threads.emplace_back([&corrupt, t] {
        std::vector<char*> kept;
        for (int i = 0; i < 5000; ++i) {
          kept.push_back(Keep(new char[1 + (i * 7 + t) % 600]));
          if (heapcheck() == HEAP_CORRUPT) ++corrupt;
          if (kept.size() > 20) {
            delete[] kept[i % 20];
            kept.erase(kept.begin() + i % 20);
          }
        }
        for (char* b : kept) delete[] b;
      });
    for (std::thread& t : threads) t.join();
    if (freeze) HeapThaw();
    EXPECT_EQ(corrupt.load(), 0) << "freeze " << freeze;
    EXPECT_EQ(heapcheck(), HEAP_OK);
    EXPECT_EQ(LiveBlocks(), before);
    EXPECT_EQ(HeapInUse(), bytes);
  }
}

// Blocks freed by another thread than the one that made them, both ways, while both live and
// after the maker has ended.
TEST_F(Heap, BlocksMayBeFreedByAnotherThread) {
  char* mainMade[50];
  char* threadMade[50];
  const int before = LiveBlocks();
  const std::size_t bytes = HeapInUse();
  for (char*& b : mainMade) b = Keep(new char[10 + (&b - mainMade) * 20]);
  std::atomic<bool> handedOver{false}, freed{false};
  std::thread other([&] {
    for (char*& b : threadMade) b = Keep(new char[10 + (&b - threadMade) * 20]);
    handedOver = true;
    for (char* b : mainMade) delete[] b;
    const auto end = std::chrono::steady_clock::now() + Patience;
    while (!freed && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    EXPECT_EQ(heapcheck(), HEAP_OK);
  });
  const auto end = std::chrono::steady_clock::now() + Patience;
  while (!handedOver && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  for (int i = 0; i < 25; ++i) delete[] threadMade[i];
  freed = true;
  other.join();
  for (int i = 25; i < 50; ++i) delete[] threadMade[i];
  EXPECT_EQ(heapcheck(), HEAP_OK);
  EXPECT_EQ(LiveBlocks(), before);
  EXPECT_EQ(HeapInUse(), bytes);
}

// What an ended thread leaves is shared: the checks of the first thread and of a new thread
// find damage to it.
TEST_F(Heap, BlocksOfAnEndedThreadAreChecked) {
  char* left = nullptr;
  std::thread([&left] { left = Keep(new char[50]); }).join();
  Poke(left, 52, Peek(left, 52) ^ 1);
  EXPECT_EQ(heapcheck(), HEAP_CORRUPT);
  int seen = 0;
  std::thread([&seen] { seen = heapcheck(); }).join();
  EXPECT_EQ(seen, HEAP_CORRUPT);
  Poke(left, 52, Peek(left, 52) ^ 1);
  EXPECT_EQ(heapcheck(), HEAP_OK);
  delete[] left;
}

// What the first thread makes during a freeze (the frame loop's rows, say) is shared at once:
// another thread may free it, and the checks of other threads find damage to it, then and
// after the thaw.
TEST_F(Heap, BlocksMadeDuringAFreezeAreShared) {
  const std::size_t bytes = HeapInUse();
  HeapFreeze();
  char* freedElsewhere = Keep(new char[70]);
  char* kept = Keep(new char[300]);
  std::thread([freedElsewhere] { delete[] freedElsewhere; }).join();
  EXPECT_EQ(heapcheck(), HEAP_OK);
  EXPECT_EQ(HeapInUse(), bytes + 300);
  for (bool thawed : {false, true}) {
    if (thawed) HeapThaw();
    Poke(kept, 300, Peek(kept, 300) ^ 1);
    int seen = 0;
    std::thread([&seen] { seen = heapcheck(); }).join();
    EXPECT_EQ(seen, HEAP_CORRUPT) << "thawed " << thawed;
    Poke(kept, 300, Peek(kept, 300) ^ 1);
    EXPECT_EQ(heapcheck(), HEAP_OK);
  }
  delete[] kept;
  EXPECT_EQ(HeapInUse(), bytes);
}

TEST_F(Heap, FreeingTwiceFromAnotherThreadIsFound) {
  EXPECT_EXIT(
      {
        char* block = nullptr;
        std::atomic<bool> done{false};
        std::thread maker([&] {
          block = Keep(new char[8]);
          while (!done) std::this_thread::yield();
          std::exit(heapcheck() == HEAP_CORRUPT ? 0 : 1);
        });
        while (block == nullptr) std::this_thread::yield();
        char* volatile again = block;
        delete[] block;
        delete[] again;
        done = true;
        maker.join();
      },
      testing::ExitedWithCode(0), "");
}

// Threads that allocate until they are refused never take more than the limit together, and
// leave little of it unused.
TEST_F(Heap, TheLimitHoldsForAllThreads) {
  constexpr std::size_t Room = 1 << 20;
  // Everything but the threads' blocks is made before the limit: the threads, and room to note
  // every block they can get.
  std::vector<std::vector<char*>> made(8);
  for (auto& blocks : made) blocks.reserve(Room / 100);
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&made, &go, t] {
      const auto end = std::chrono::steady_clock::now() + Patience;
      while (!go && std::chrono::steady_clock::now() < end) std::this_thread::yield();
      while (char* b = new (std::nothrow) char[100 + 50 * t]) made[t].push_back(Keep(b));
    });
  SetHeapLimit(HeapInUse() + Room);
  go = true;
  for (std::thread& t : threads) t.join();
  const unsigned long left = coreleft();
  SetHeapLimit(HeapUnlimited);
  EXPECT_LE(left, 8u * 16384);
  for (auto& blocks : made)
    for (char* b : blocks) delete[] b;
  EXPECT_EQ(heapcheck(), HEAP_OK);
}

}  // namespace
