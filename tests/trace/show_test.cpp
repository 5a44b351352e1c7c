#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "objects/plane.h"
#include "objects/sphere.h"
#include "platform/error.h"
#include "platform/heap.h"
#include "support/threads.h"
#include "trace/scene.h"
#include "trace/workers.h"

namespace {

// The screen, the picture file and the keyboard of a frame loop, in memory. Every call is
// logged in order; the key arrives in the buffer at the test after row KeyAfterRow (counted
// from 0) and stays there.
class Recording : public FrameScreen, public FramePicture, public FrameKeys {
public:
  struct Call {
    char What;  // 's' screen, 'p' picture, 'k' key test
    int x, y;
    Color C;
    bool operator==(const Call& o) const {
      return What == o.What && x == o.x && y == o.y && C.R == o.C.R && C.G == o.C.G && C.B == o.C.B;
    }
  };
  std::vector<Call> Calls;
  int KeyAfterRow = -1;  // never

  void PutRow(int x, int y, const Color* pixels, int count) override {
    for (int i = 0; i < count; i++) Calls.push_back({'s', x + i, y, pixels[i]});
  }
  void PutRow(const Color* pixels, int count) override {
    for (int i = 0; i < count; i++) Calls.push_back({'p', i, 0, pixels[i]});
  }
  bool KeyWaiting() override {
    Calls.push_back({'k', 0, 0, Color()});
    return KeyAfterRow >= 0 && KeyTests++ >= KeyAfterRow;
  }
  FrameOutput Output() { return {this, this, this}; }
  std::vector<Color> Picture() const {
    std::vector<Color> p;
    for (const Call& c : Calls)
      if (c.What == 'p') p.push_back(c.C);
    return p;
  }

private:
  int KeyTests = 0;
};

// Misses every ray and remembers where each one started and on which thread.
class Recorder : public Object {
public:
  mutable std::mutex Lock;
  mutable std::vector<Point> Origins;
  mutable std::set<std::thread::id> Threads;
  signed char Intersect(const Ray& ray, double&, Point&) const override {
    std::lock_guard<std::mutex> hold(Lock);
    Origins.push_back(ray.P);
    Threads.insert(std::this_thread::get_id());
    return 0;
  }
  Vector Normal(const Point&) const override { return Vector(0, 0, 1); }
};

// Ends the program with a damaged heap at the first ray of row RowY (as a camera row: y runs
// upwards) that is traced on another thread than Main. Main's first ray waits until a worker
// has failed, so that the workers take the rows meanwhile.
class Failing : public Object {
public:
  std::thread::id Main = std::this_thread::get_id();
  double RowY = 0;
  mutable std::atomic<bool> Failed{false};
  std::chrono::milliseconds Late{0};  // from Failed to the error, as a report takes its time
  mutable bool Held = false;
  signed char Intersect(const Ray& ray, double&, Point&) const override {
    if (std::this_thread::get_id() == Main) {
      if (!Held) Held = WaitFor([&] { return Failed.load(); });
    } else if (ray.P.Y == RowY) {
      Failed = true;
      std::this_thread::sleep_for(Late);
      error(errHeapDamaged, "Stack::Put");
    }
    return 0;
  }
  Vector Normal(const Point&) const override { return Vector(0, 0, 1); }
};

// A lit glass ball before a wall: samples that differ from pixel to pixel and from row to row,
// reflected and refracted rays, shadows.
class BallScene {
public:
  Scene S;
  Plane Wall{Point(0, 0, 60), Vector(0, 0, -1)};
  Sphere Ball{Point(3, -2, 30), 14};
  PointLight Lamp{Point(40, 60, -80), Color(1, 1, 1)};
  BallScene() {
    Wall.Eigenschaft(Color(0.2, 0.6, 0.9), 0, 0, SurfaceProperty(0.2, 0.7, 0.3, 0, 10));
    Ball.Eigenschaft(Color(0.9, 0.3, 0.1), 0, 1, SurfaceProperty(0.1, 0.3, 0.4, 0.7, 10));
    S << &Lamp << &Wall << &Ball;
  }
};

const int ThreadCounts[] = {1, 2, 3, 16};

TEST(Show, EveryThreadCountGivesTheSameCallsInTheSameOrder) {
  BallScene b;
  Recording one;
  Workers alone(1);
  ASSERT_EQ(b.S.Show(-20, -15, 21, 16, one.Output(), alone), 1);
  // One thread: for each row, the screen for every pixel, then the row to the picture, then
  // the key test.
  ASSERT_EQ(one.Calls.size(), size_t(31 * (41 * 2 + 1)));
  size_t i = 0;
  for (int y = -15; y < 16; ++y) {
    const size_t row = i;
    for (int x = -20; x < 21; ++x) {
      const Recording::Call& s = one.Calls[i++];
      ASSERT_EQ(s.What, 's');
      ASSERT_EQ(s.x, x);
      ASSERT_EQ(s.y, y);
    }
    for (int x = -20; x < 21; ++x) {
      const Recording::Call& s = one.Calls[row + size_t(x + 20)];
      const Recording::Call& p = one.Calls[i++];
      ASSERT_EQ(p.What, 'p');
      ASSERT_EQ(p.x, x + 20);
      ASSERT_TRUE(p.C.R == s.C.R && p.C.G == s.C.G && p.C.B == s.C.B) << x << ", " << y;
    }
    ASSERT_EQ(one.Calls[i++].What, 'k') << "row " << y;
  }
  std::set<double> reds;
  for (const Color& c : one.Picture()) reds.insert(c.R);
  ASSERT_GT(reds.size(), 20u) << "the scene must not be flat";
  for (int threads : ThreadCounts) {
    Workers pool(threads);
    Recording many;
    EXPECT_EQ(b.S.Show(-20, -15, 21, 16, many.Output(), pool), 1) << threads;
    EXPECT_TRUE(many.Calls == one.Calls) << threads << " threads";
  }
}

// The address space in use by this process, in bytes.
size_t AddressSpace() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return pages * size_t(sysconf(_SC_PAGESIZE));
}

TEST(Show, NoThreadToBeHadRendersOnTheCallingThread) {
  if (ThreadSanitizer || !HeapGuarded)
    GTEST_SKIP() << "the sanitizers map memory of their own, which a tight address space refuses";
  BallScene b;
  Recording one;
  Workers alone(1);
  ASSERT_EQ(b.S.Show(-20, -15, 21, 16, one.Output(), alone), 1);
  // In a child whose address space has no room for a thread's stack, the pool's threads
  // cannot start: the rendering must still be whole and the same. The C library keeps the
  // stacks of ended threads for reuse, so the smallest stack a thread may have is probed.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlim_t room = AddressSpace() + PTHREAD_STACK_MIN / 2;
    const rlimit tight = {room, room};
    if (setrlimit(RLIMIT_AS, &tight) != 0) _exit(10);
    pthread_attr_t small;
    pthread_t probe;
    if (pthread_attr_init(&small) != 0 || pthread_attr_setstacksize(&small, PTHREAD_STACK_MIN))
      _exit(10);
    if (pthread_create(
            &probe, &small, [](void*) -> void* { return nullptr; }, nullptr) == 0)
      _exit(11);
    try {
      Workers pool(8);
      Recording many;
      if (b.S.Show(-20, -15, 21, 16, many.Output(), pool) != 1) _exit(12);
      _exit(many.Calls == one.Calls ? 0 : 13);
    } catch (...) {
      _exit(14);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "10: no limit or stack size, 11: a thread started all the same, 12: "
         "broken off, 13: other calls than on one thread, 14: an exception";
}

TEST(Show, WhiteSceneShowsTheFilterAtTheBorders) {
  // A white plane across the whole view, lit by its ambient term alone.
  Scene S;
  Plane wall(Point(0, 0, 100), Vector(0, 0, 1));
  wall.Eigenschaft(Color(1, 1, 1), 0, 0, SurfaceProperty(1, 0, 0, 0, 1));
  S << &wall;
  const int w = 5, h = 4;
  for (int threads : ThreadCounts) {
    Workers pool(threads);
    Recording r;
    ASSERT_EQ(S.Show(10, 20, 10 + w, 20 + h, r.Output(), pool), 1);
    const std::vector<Color> p = r.Picture();
    ASSERT_EQ(p.size(), size_t(w * h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double expected = 1;
        if (y == 0)
          expected = x == 0 ? 0.25 : 0.5;
        else if ((y == 1 && x == 0) || x == w - 1)
          expected = 0.75;
        const Color& c = p[y * w + x];
        EXPECT_EQ(c.R, expected) << x << "," << y << " on " << threads;
        EXPECT_EQ(c.B, expected) << x << "," << y << " on " << threads;
      }
  }
}

TEST(Show, SceneThatMissesEverywhereIsBlack) {
  Scene S;
  Recorder nothing;
  S << &nothing;
  for (int threads : ThreadCounts) {
    Workers pool(threads);
    Recording r;
    ASSERT_EQ(S.Show(0, 0, 6, 3, r.Output(), pool), 1);
    ASSERT_EQ(r.Picture().size(), 18u);
    for (const Color& c : r.Picture()) EXPECT_TRUE(c.R == 0 && c.G == 0 && c.B == 0);
  }
}

TEST(Show, RaysStartAroundTheCentreOfTheRectangle) {
  struct Case {
    int x1, y1, x2, y2;
    int xc, yc;
  };
  const Case cases[] = {{0, 0, 5, 1, 2, 0}, {-3, -3, 0, 0, -1, -1}, {200, 0, 400, 2, 300, 1}};
  for (const Case& c : cases) {
    Recorder r;
    Scene scene;
    scene << &r;
    Recording out;
    // One thread traces the pixels in their order.
    Workers alone(1);
    ASSERT_EQ(scene.Show(c.x1, c.y1, c.x2, c.y2, out.Output(), alone), 1);
    ASSERT_EQ(r.Origins.size(), size_t((c.x2 - c.x1) * (c.y2 - c.y1)));
    // The default camera: columns along +x, rows along -y.
    const Point& first = r.Origins.front();
    EXPECT_EQ(first.X, c.x1 - c.xc) << c.x1;
    EXPECT_EQ(first.Y, -(c.y1 - c.yc)) << c.y1;
    const Point& last = r.Origins.back();
    EXPECT_EQ(last.X, c.x2 - 1 - c.xc) << c.x1;
  }
}

TEST(Show, OneThreadTracesEverythingOnTheCallingThreadAndStartsNone) {
  const int before = Tasks();
  Workers alone(1);
  Recorder r;
  Scene scene;
  scene << &r;
  Recording out;
  ASSERT_EQ(scene.Show(0, 0, 8, 40, out.Output(), alone), 1);
  EXPECT_EQ(r.Threads, std::set<std::thread::id>{std::this_thread::get_id()});
  EXPECT_EQ(Tasks(), before);
}

// Misses every ray. The rays of one side (the workers, or the rendering thread) wait until
// the other side has traced Enough rays, ten seconds at most. Counts the rays of each side.
class Holding : public Object {
public:
  std::thread::id Main = std::this_thread::get_id();
  bool HoldWorkers = true;
  long Enough = 0;
  mutable std::atomic<long> MainRays{0}, WorkerRays{0};
  mutable std::atomic<bool> TimedOut{false};
  signed char Intersect(const Ray&, double&, Point&) const override {
    const bool main = std::this_thread::get_id() == Main;
    const std::atomic<long>& other = main ? WorkerRays : MainRays;
    if (main != HoldWorkers && !TimedOut && !WaitFor([&] { return other >= Enough; }))
      TimedOut = true;
    ++(main ? MainRays : WorkerRays);
    return 0;
  }
  Vector Normal(const Point&) const override { return Vector(0, 0, 1); }
};

// While every worker is held at its first row, the rendering thread traces the rows that no
// worker has taken; and while it is held at its first row, the workers trace the others.
TEST(Show, TheRenderingThreadAndTheWorkersEachTraceRows) {
  const int width = 8, height = 40;
  for (bool holdWorkers : {true, false}) {
    Holding h;
    h.HoldWorkers = holdWorkers;
    h.Enough = holdWorkers ? 10 * width : 1;
    Scene scene;
    scene << &h;
    Workers pool(4);
    Recording out;
    ASSERT_EQ(scene.Show(0, 0, width, height, out.Output(), pool), 1);
    EXPECT_FALSE(h.TimedOut) << (holdWorkers ? "the rendering thread waited for the workers"
                                             : "no worker traced a row");
    EXPECT_EQ(h.MainRays + h.WorkerRays, width * height) << "each sample is traced once";
    EXPECT_EQ(out.Picture().size(), size_t(width * height));
  }
}

TEST(Show, KeyDuringRow10StopsAfterRow10OnEveryThreadCount) {
  BallScene b;
  Recording whole;
  Workers alone(1);
  ASSERT_EQ(b.S.Show(0, 0, 7, 480, whole.Output(), alone), 1);
  for (int threads : {1, 2, 8, 16}) {
    Workers pool(threads);
    Recording r;
    r.KeyAfterRow = 10;
    EXPECT_EQ(b.S.Show(0, 0, 7, 480, r.Output(), pool), 0) << threads;
    // Rows 0 to 10 whole, then the key test that found the key, and nothing after it.
    const size_t perRow = 7 * 2 + 1;
    ASSERT_EQ(r.Calls.size(), 11 * perRow) << threads;
    EXPECT_TRUE(std::equal(r.Calls.begin(), r.Calls.end(), whole.Calls.begin())) << threads;
  }
}

// Stands for the error report on the thread that renders: names the thread and ends the
// program with the error's number.
class ReportHere : public ErrorHandOver {
public:
  void HandOver(int flag, const char* str) override {
    fprintf(stderr, "%s on the rendering thread\n", str ? str : "");
    _exit(flag);
  }
};

TEST(ShowDeathTest, ErrorOnAWorkerIsReportedByTheRenderingThread) {
  // A key that comes once a worker has failed.
  struct KeyAfterFailure : FrameKeys {
    const Failing* F;
    bool KeyWaiting() override {
      while (!F->Failed) std::this_thread::yield();
      return true;
    }
  };
  struct Case {
    int Row;    // the row whose tracing fails
    bool Key;   // a key breaks the rendering off after row 0, once the worker has failed
    bool Late;  // the worker's error comes after the rendering was broken off
  };
  for (const Case c : {Case{1, false, false}, Case{7, false, false}, Case{30, false, false},
                       Case{30, true, false}, Case{30, true, true}}) {
    EXPECT_EXIT(
        {
          alarm(20);  // a frame loop that waits for the failed worker forever fails the test
          ReportHere here;
          HandErrorsOver(&here);
          Failing f;
          f.RowY = -(c.Row - 20);  // rows 0 to 39 around the centre row 20
          if (c.Late) f.Late = std::chrono::milliseconds(100);
          Scene S;
          S << &f;
          Recording out;
          KeyAfterFailure key;
          key.F = &f;
          Workers pool(8);
          S.Show(0, 0, 8, 40, {&out, &out, c.Key ? &key : static_cast<FrameKeys*>(&out)}, pool);
        },
        testing::ExitedWithCode(errHeapDamaged), "Stack::Put on the rendering thread")
        << "row " << c.Row << (c.Key ? ", a key after row 0" : "")
        << (c.Late ? ", the error after the key" : "");
  }
}

// The rows traced ahead take no more memory than the frame loop is given, and the picture
// stays the same; a room too small for one row leaves the rendering to the calling thread.
TEST(Show, TheRowsAheadTakeNoMoreThanTheirRoom) {
  if (!HeapGuarded) GTEST_SKIP() << "the sanitizer's heap counts no blocks";
  // Notes the bytes in use after every row.
  struct Watching : Recording {
    std::size_t Peak = 0;
    bool KeyWaiting() override {
      Peak = std::max(Peak, HeapInUse());
      return Recording::KeyWaiting();
    }
  };
  BallScene b;
  Recording one;
  Workers alone(1);
  ASSERT_EQ(b.S.Show(-20, -15, 21, 16, one.Output(), alone), 1);
  const std::size_t row = 41 * sizeof(Color) + sizeof(int);
  // Beside the rows: the filter's row, and the ray stacks of the threads.
  const std::size_t besides = 42 * sizeof(Color) + 16 * 4 * sizeof(StackItem);
  Workers pool(16);
  for (const std::size_t room : {std::size_t(0), row - 1, row, 3 * row, 12 * row}) {
    Watching r;
    r.Calls.reserve(one.Calls.size());
    const std::size_t before = HeapInUse();
    FrameOutput out = r.Output();
    out.Room = room;
    ASSERT_EQ(b.S.Show(-20, -15, 21, 16, out, pool), 1) << room;
    EXPECT_TRUE(r.Calls == one.Calls) << room << " bytes";
    EXPECT_LE(r.Peak - before, room + besides) << room << " bytes";
  }
}

// A rendering whose screen is slow: the workers soon fill the ring and wait for its places,
// and the rendering thread waits for the screen. Every wait sleeps: the process uses a small
// part of one processor meanwhile, not one for each thread that waits.
TEST(Show, ThreadsThatWaitSleep) {
  struct SlowKeys : FrameKeys {
    bool KeyWaiting() override {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return false;
    }
  } keys;
  Recorder nothing;
  Scene S;
  S << &nothing;
  Recording out;
  Workers pool(8);
  const int width = 8, rows = 200;
  const FrameOutput slow{&out, &out, &keys, 16 * (width * sizeof(Color) + sizeof(int))};
  auto Processor = [] {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
  };
  const auto start = std::chrono::steady_clock::now();
  const double used = Processor();
  ASSERT_EQ(S.Show(0, 0, width, rows, slow, pool), 1);
  const double processor = Processor() - used;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(out.Picture().size(), size_t(width * rows));
  EXPECT_LT(processor, 0.5 * wall) << processor << " s of processor time in " << wall << " s";
}

TEST(Show, EmptyRectangleOutputsNothingAndTestsNoKey) {
  BallScene b;
  for (int threads : ThreadCounts) {
    Workers pool(threads);
    Recording r;
    r.KeyAfterRow = 0;
    EXPECT_EQ(b.S.Show(0, 5, 10, 5, r.Output(), pool), 1);
    EXPECT_TRUE(r.Calls.empty()) << threads;
  }
}

}  // namespace
