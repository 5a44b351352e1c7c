// The frame loop: one primary ray per pixel, a 2x2 box filter over the samples, every
// pixel straight to the screen and the picture file. With more than one thread, worker
// threads trace whole rows ahead and the calling thread filters and sends them out in order.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "trace/scene.h"
#include "trace/workers.h"

namespace {

// The 2x2 box filter. Cs[i] holds the sample above and to the left of column x1 + i: the row
// above, shifted by one place. Its last entry is never written, so the last column sees black
// above. C1, the left neighbour, is not reset at the start of a row.
class BoxFilter {
public:
  explicit BoxFilter(int width) : Cs(width > 0 ? width + 1 : 1) {}

  // The mean of the sample Ct of column x1 + i and its left, upper and upper-left neighbours.
  Color Next(int i, const Color& Ct) {
    const Color C = (((Cs[i] + Cs[i + 1]) + Ct) + C1) / 4.0;
    Cs[i] = C1;
    C1 = Ct;
    return C;
  }

private:
  std::vector<Color> Cs;
  Color C1;
};

// The samples of rows traced ahead by worker threads. A worker takes the next row to trace
// from a counter and marks it done; the rendering thread waits for the rows in order. The
// rows lie in a ring of about a megabyte, so a picture of any size needs little memory: a
// worker that would run more than the ring ahead of the row being sent out waits for that
// row's place. Every wait stays awake (WaitAwake): a row takes a fraction of a millisecond,
// and a thread woken from sleep may take milliseconds to run again.
//
// A worker's fatal error (a damaged heap found by its check, memory run out) is handed to the
// rendering thread, which reports it once the other workers have stopped: the report switches
// the screen and may wait for a key in the window, both the rendering thread's business.
class RowsAhead : public ErrorHandOver {
public:
  RowsAhead(int rows, int width, int workers)
      : Places(RingRows(rows, width, workers)),
        Rows(rows),
        Samples(size_t(Places) * width),
        Done(new std::atomic<bool>[size_t(rows)]),
        Width(width) {
    for (int i = 0; i < rows; i++) Done[i].store(false, std::memory_order_relaxed);
  }

  Color* Row(int i) { return Samples.data() + size_t(i % Places) * Width; }

  // The next row to trace, once its place is free; -1 when all are taken or the rendering
  // stopped.
  int Take() {
    if (Stopped.load()) return -1;
    const int i = Next.fetch_add(1, std::memory_order_relaxed);
    if (i >= Rows) return -1;
    WaitAwake([&] { return i < Sent.load(std::memory_order_acquire) + Places || Stopped.load(); });
    return Stopped.load() ? -1 : i;
  }
  void Finish(int i) { Done[i].store(true, std::memory_order_release); }
  // The rendering thread has sent row i out: its place is free for a row further down.
  void SentOut(int i) { Sent.store(i + 1, std::memory_order_release); }
  // A worker joins; one may still join after the end, and then takes no row. (Entered and
  // Stopped are sequentially consistent: a worker either sees the end or is waited for.)
  void Enter() { Entered.fetch_add(1); }
  // A worker takes no more rows.
  void Leave() { Ended.fetch_add(1); }
  // Waits for row i; reports a worker's error instead when there is one.
  void WaitFor(int i) {
    WaitAwake([&] {
      return Done[i].load(std::memory_order_acquire) || Failed.load(std::memory_order_acquire);
    });
    if (!Done[i].load(std::memory_order_acquire)) End();
  }
  // Rows not yet taken are left untraced; waits until every worker has stopped, and reports a
  // worker's error when there is one. The workers can then be joined.
  void End() {
    Stopped.store(true);
    WaitAwake([&] { return Ended.load() + Blocked.load() == Entered.load(); });
    if (!Failed.load(std::memory_order_acquire)) return;
    if (Flag < 0) error(HasText ? Text : nullptr);
    error(Flag, HasText ? Text : nullptr);
  }

  // On a worker: keeps the first error for the rendering thread and waits for the end.
  void HandOver(int flag, const char* str) override {
    std::unique_lock<std::mutex> hold(Lock);
    if (!Failed.load(std::memory_order_relaxed)) {
      Flag = flag;
      HasText = str != nullptr;
      if (str) snprintf(Text, sizeof Text, "%s", str);
      Failed.store(true, std::memory_order_release);
    }
    Blocked.fetch_add(1);
    for (;;) Never.wait(hold);
  }

private:
  // The ring's rows: as many as fit into RingBytes, but at least a few per worker, and never
  // more than the picture has.
  static int RingRows(int rows, int width, int workers) {
    const size_t fit = RingBytes / (size_t(width) * sizeof(Color));
    return int(std::min<size_t>(rows, std::max<size_t>(fit, size_t(workers) * PlacesPerWorker)));
  }

  static constexpr size_t RingBytes = size_t(1) << 20;
  static constexpr int PlacesPerWorker = 2;
  const int Places;  // rows the ring holds
  const int Rows;
  std::vector<Color> Samples;
  std::unique_ptr<std::atomic<bool>[]> Done;
  const int Width;
  std::atomic<int> Next{0};
  std::atomic<bool> Stopped{false};
  std::atomic<int> Sent{0};               // rows sent out by the rendering thread
  std::atomic<int> Entered{0};            // workers that joined
  std::atomic<int> Ended{0}, Blocked{0};  // workers that took their last row, or
                                          // stopped at an error
  std::atomic<bool> Failed{false};        // Flag and Text hold a worker's error
  std::mutex Lock;                        // for the first error
  std::condition_variable Never;          // where a failed worker waits for the end
  int Flag = 0;
  bool HasText = false;
  char Text[80] = {};
};

// A new worker makes room for its ray-stack records on the heap at once: a thread's first
// block gives it a table and memory of its own, which took milliseconds of the first picture
// while many threads began together.
void PrepareWorker() { delete new StackItem; }

// A count of threads asked for: 0 is as many as there are cores.
int ThreadsFor(int threads) { return threads > 0 ? threads : FrameThreadsByDefault(); }

}  // namespace

int FrameThreadsByDefault() {
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) return CPU_COUNT(&cores);
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? int(n) : 1;
}

void StartFrameThreads(int threads) {
  threads = ThreadsFor(threads);
  if (threads > 1) StartFrameWorkers(threads, PrepareWorker);
}

void WakeFrameThreads(int threads) {
  if (ThreadsFor(threads) > 1) WakeFrameWorkers();
}

Ray Scene::PrimaryRay(int x, int y, int xc, int yc) const {
  Ray R;
  R.Dir = Cam.K;  // of unit length already
  R.P = (Cam.P + double(x - xc) * Cam.I) + double(y - yc) * Cam.J;
  return R;
}

signed char Scene::Show(int x1, int y1, int x2, int y2, const FrameOutput& out, int threads) {
  threads = ThreadsFor(threads);
  signed char fComplete;
  if (threads > 1 && y2 > y1 + 1 && x2 > x1 &&
      ShowThreaded(x1, y1, x2, y2, out, threads, fComplete))
    return fComplete;

  const int xc = (x1 + x2) / 2, yc = (y1 + y2) / 2;
  BoxFilter filter(x2 - x1);
  for (int y = y1; y < y2; y++) {
    for (int x = x1; x < x2; x++) {
      const Color C = filter.Next(x - x1, Trace(PrimaryRay(x, y, xc, yc)));
      out.Screen->PutPixel(x, y, C);
      out.Picture->PutPixel(C);
    }
    _CheckOlder("Scene::Show");
    // A key breaks off after a complete row and stays for the caller.
    if (out.Keys->KeyWaiting()) return 0;
  }
  return 1;
}

bool Scene::ShowThreaded(int x1, int y1, int x2, int y2, const FrameOutput& out, int threads,
                         signed char& fComplete) {
  const int xc = (x1 + x2) / 2, yc = (y1 + y2) / 2, width = x2 - x1;
  const int count = std::min(threads, y2 - y1);
  RowsAhead rows(y2 - y1, width, count);
  auto work = [&] {
    rows.Enter();
    HandErrorsOver(&rows);
    // The bounds are copied to this thread's own stack: where they lie, in the rendering
    // thread's frame, that thread writes all the time, and a read from a cache line another
    // core is writing waits for it.
    const int left = x1, right = x2, top = y1, xm = xc, ym = yc;
    for (int i = rows.Take(); i >= 0; i = rows.Take()) {
      Color* samples = rows.Row(i);
      for (int x = left; x < right; x++) samples[x - left] = Trace(PrimaryRay(x, top + i, xm, ym));
      rows.Finish(i);
    }
    HandErrorsOver(nullptr);
    rows.Leave();
  };
  Crew crew(count, work);
  if (crew.Started == 0) return false;

  fComplete = 1;
  BoxFilter filter(width);
  for (int y = y1; y < y2; y++) {
    rows.WaitFor(y - y1);
    const Color* samples = rows.Row(y - y1);
    for (int x = x1; x < x2; x++) {
      const Color C = filter.Next(x - x1, samples[x - x1]);
      out.Screen->PutPixel(x, y, C);
      out.Picture->PutPixel(C);
    }
    rows.SentOut(y - y1);
    _CheckOlder("Scene::Show");
    if (out.Keys->KeyWaiting()) {
      fComplete = 0;
      break;
    }
  }
  // Rows traced ahead of a break are thrown away; the crew waits for its threads on the way
  // out.
  rows.End();
  return true;
}
