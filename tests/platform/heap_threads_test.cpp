// The heap with several threads: each thread's checks, the blocks set aside for a rendering,
// blocks freed by other threads and left by threads that have ended, the limit.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "heaptest.h"
#include "platform/heap.h"

namespace {

// How long a threaded test may take at most before it gives up.
constexpr auto Patience = std::chrono::seconds(20);

// Waits until `done` holds, at most for the test's patience.
template <class Done>
bool Await(Done done) {
  const auto end = std::chrono::steady_clock::now() + Patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

// Threads that make and free blocks the way the ray stack does, each check labelled by where
// it runs. Once `damaged` is set, each thread notes the label and the result of its first
// check that begins after it.
class Workers {
public:
  explicit Workers(int count) : Count(count), label(count), result(count) {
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
    return Await([this] { return seen.load() == Count; });
  }

  const int Count;
  std::atomic<bool> damaged{false};
  std::vector<std::string> label;
  std::vector<int> result;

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

// A block of the desktop damaged during a rendering on 1 and on 8 threads: the threads' checks
// after every push and pop go on without walking it, the check of the next row finds it, and
// once the heap is put back every check does.
TEST_F(Heap, DamageToABlockSetAsideIsFoundByTheNextRowsCheck) {
  for (int count : {1, 8}) {
    DesktopBlocks desktop;
    char* block = desktop.Blocks[40];
    const unsigned char kept = Peek(block, -3);
    {
      SetAsideHeap aside;
      Workers workers(count);
      EXPECT_EQ(heapcheckaside(), HEAP_OK) << count;
      Poke(block, -3, kept ^ 0x10);
      workers.damaged = true;
      ASSERT_TRUE(workers.AllChecked()) << count;
      EXPECT_EQ(heapcheckaside(), HEAP_CORRUPT) << count;
      workers.Stop();
      for (int t = 0; t < count; ++t)
        EXPECT_NE(workers.result[t], HEAP_CORRUPT) << count << " threads, thread " << t;
    }
    EXPECT_EQ(heapcheck(), HEAP_CORRUPT) << count;
    Poke(block, -3, kept);
    EXPECT_EQ(heapcheck(), HEAP_OK) << count;
  }
}

// A thread's own record damaged by another thread while seven more work, with and without a
// rendering: the owner's next check finds it.
TEST_F(Heap, DamageToAThreadsRecordIsFoundAtItsNextCheck) {
  for (bool rendering : {false, true}) {
    if (rendering) HeapSetAside();
    Workers others(7);
    std::atomic<char*> record{nullptr};
    std::atomic<bool> poked{false}, restored{false};
    int resultBefore = 0, resultAfter = 0, resultRestored = 0;
    std::thread owner([&] {
      char* r = Keep(new char[120]);
      resultBefore = heapcheck();
      record = r;
      Await([&] { return poked.load(); });
      resultAfter = heapcheck();
      record = nullptr;
      Await([&] { return restored.load(); });
      resultRestored = heapcheck();
      delete[] r;
    });
    ASSERT_TRUE(Await([&] { return record.load() != nullptr; }));
    char* r = record;
    const unsigned char kept = Peek(r, 125);
    Poke(r, 125, kept ^ 2);
    poked = true;
    Await([&] { return record.load() == nullptr; });
    Poke(r, 125, kept);
    restored = true;
    owner.join();
    others.Stop();
    if (rendering) HeapPutBack();
    EXPECT_EQ(resultBefore, HEAP_OK) << "rendering " << rendering;
    EXPECT_EQ(resultAfter, HEAP_CORRUPT) << "rendering " << rendering;
    EXPECT_EQ(resultRestored, HEAP_OK) << "rendering " << rendering;
    EXPECT_EQ(heapcheck(), HEAP_OK);
  }
}

// Sixteen threads allocating, freeing and checking at once, with and without a rendering: the
// heap stays whole and every block is accounted for.
TEST_F(Heap, ManyThreadsKeepTheHeapWhole) {
  for (bool rendering : {false, true}) {
    DesktopBlocks desktop;
    std::atomic<int> corrupt{0};
    std::vector<std::thread> threads;
    threads.reserve(16);
    const int before = LiveBlocks();
    const std::size_t bytes = HeapInUse();
    if (rendering) HeapSetAside();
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
    if (rendering) {
      EXPECT_EQ(heapcheckaside(), HEAP_OK);
      HeapPutBack();
    }
    EXPECT_EQ(corrupt.load(), 0) << "rendering " << rendering;
    EXPECT_EQ(heapcheck(), HEAP_OK);
    EXPECT_EQ(LiveBlocks(), before);
    EXPECT_EQ(HeapInUse(), bytes);
  }
}

// Blocks freed by another thread than the one that made them, both ways, while both live and
// after the maker has ended, with and without a rendering (whose blocks set aside may be freed
// by any thread).
TEST_F(Heap, BlocksMayBeFreedByAnotherThread) {
  for (bool rendering : {false, true}) {
    char* mainMade[50];
    char* threadMade[50];
    const int before = LiveBlocks();
    const std::size_t bytes = HeapInUse();
    for (char*& b : mainMade) b = Keep(new char[10 + (&b - mainMade) * 20]);
    if (rendering) HeapSetAside();
    std::atomic<bool> handedOver{false}, freed{false};
    int seen = 0;
    std::thread other([&] {
      for (char*& b : threadMade) b = Keep(new char[10 + (&b - threadMade) * 20]);
      handedOver = true;
      for (char* b : mainMade) delete[] b;
      Await([&] { return freed.load(); });
      seen = heapcheck();
    });
    ASSERT_TRUE(Await([&] { return handedOver.load(); }));
    for (int i = 0; i < 25; ++i) delete[] threadMade[i];
    freed = true;
    other.join();
    for (int i = 25; i < 50; ++i) delete[] threadMade[i];
    EXPECT_EQ(heapcheckaside(), HEAP_OK);
    if (rendering) HeapPutBack();
    EXPECT_EQ(seen, HEAP_OK) << "rendering " << rendering;
    EXPECT_EQ(heapcheck(), HEAP_OK);
    EXPECT_EQ(LiveBlocks(), before) << "rendering " << rendering;
    EXPECT_EQ(HeapInUse(), bytes) << "rendering " << rendering;
  }
}

// What an ended thread leaves is found by the checks of the first thread and of a new thread.
TEST_F(Heap, BlocksOfAnEndedThreadAreChecked) {
  char* left = nullptr;
  std::thread([&left] { left = Keep(new char[50]); }).join();
  Poke(left, 52, Peek(left, 52) ^ 1);
  int seen = 0;
  std::thread([&seen] { seen = heapcheck(); }).join();
  EXPECT_EQ(seen, HEAP_CORRUPT);
  EXPECT_EQ(heapcheck(), HEAP_CORRUPT);
  Poke(left, 52, Peek(left, 52) ^ 1);
  EXPECT_EQ(heapcheck(), HEAP_OK);
  delete[] left;
}

// A thread that ends during a rendering leaves its blocks to the check after every row; once
// the heap is put back, the first thread's checks find damage to them.
TEST_F(Heap, BlocksOfAThreadThatEndsDuringARenderingAreCheckedAfterEveryRow) {
  char* left = nullptr;
  HeapSetAside();
  std::thread([&left] { left = Keep(new char[50]); }).join();
  Poke(left, -5, Peek(left, -5) ^ 1);
  EXPECT_NE(heapcheck(), HEAP_CORRUPT);
  EXPECT_EQ(heapcheckaside(), HEAP_CORRUPT);
  HeapPutBack();
  EXPECT_EQ(heapcheck(), HEAP_CORRUPT);
  Poke(left, -5, Peek(left, -5) ^ 1);
  EXPECT_EQ(heapcheck(), HEAP_OK);
  delete[] left;
}

// What the rendering thread makes during a rendering (the ring of rows, say) is its own: another
// thread may free it, and the rendering thread's checks find damage to it, then and after.
TEST_F(Heap, BlocksMadeDuringARenderingAreTheRenderingThreads) {
  const std::size_t bytes = HeapInUse();
  HeapSetAside();
  char* freedElsewhere = Keep(new char[70]);
  char* kept = Keep(new char[300]);
  std::thread([freedElsewhere] { delete[] freedElsewhere; }).join();
  EXPECT_EQ(heapcheck(), HEAP_OK);
  EXPECT_EQ(HeapInUse(), bytes + 300);
  for (bool putBack : {false, true}) {
    if (putBack) HeapPutBack();
    Poke(kept, 300, Peek(kept, 300) ^ 1);
    EXPECT_EQ(heapcheck(), HEAP_CORRUPT) << "put back " << putBack;
    Poke(kept, 300, Peek(kept, 300) ^ 1);
    EXPECT_EQ(heapcheck(), HEAP_OK);
  }
  delete[] kept;
  EXPECT_EQ(HeapInUse(), bytes);
}

TEST_F(Heap, FreeingTwiceFromAnotherThreadIsFound) {
  EXPECT_EXIT(
      {
        std::atomic<char*> made{nullptr};
        std::atomic<bool> done{false};
        std::thread maker([&] {
          made = Keep(new char[8]);
          while (!done) std::this_thread::yield();
          std::exit(heapcheck() == HEAP_CORRUPT ? 0 : 1);
        });
        while (made == nullptr) std::this_thread::yield();
        char* block = made;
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
      Await([&go] { return go.load(); });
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
