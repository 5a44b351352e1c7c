// The frame loop: one primary ray per pixel, a 2x2 box filter over the samples, every
// filtered row straight to the screen and the picture file. With the pool's threads, they trace
// whole rows ahead and the calling thread filters and sends them out in order.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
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
  explicit BoxFilter(int width) : Cs(width > 0 ? 2 * width + 1 : 1), Width(std::max(width, 0)) {}

  // Puts into the row's line the mean of the sample Ct of column x1 + i and its left, upper
  // and upper-left neighbours.
  void Next(int i, const Color& Ct) {
    Cs[Width + 1 + i] = (((Cs[i] + Cs[i + 1]) + Ct) + C1) / 4.0;
    Cs[i] = C1;
    C1 = Ct;
  }
  // The colours of the row filtered last, for the screen and the picture file.
  const Color* Line() const { return Cs.data() + Width + 1; }

private:
  std::vector<Color> Cs;  // the samples of the row above, then the line
  int Width;
  Color C1;
};

// The rows traced ahead on the pool's threads. A row is taken from a counter once its place
// in a ring of rows is free, and marked traced in its place; the rendering thread sends the
// rows out in order, which frees their places. It traces a row itself when the row it must
// send out next is not ready: that row when no thread has taken it yet, or the next that no
// thread has taken, until every worker has traced a row of its own and then while no row
// after the one it waits for is traced. A row far ahead may cost ten times the one it waits
// for, and the sending stops meanwhile: once the workers are there and rows wait to be sent,
// it leaves them the rows ahead. The ring holds as many rows as fit into RingBytes, a few for
// each worker at least, within the memory the frame loop is given. Every wait sleeps (atomic
// wait, which spins a few microseconds first).
//
// A worker's fatal error (a damaged heap found by its check, memory run out) is handed to the
// rendering thread, which reports it once the other workers have stopped: the report switches
// the screen and may wait for a key in the window, both the rendering thread's business.
class RowsAhead : public ErrorHandOver {
public:
  static constexpr int PlacesPerWorker = 2;

  // The places of a ring for rows of `width` samples: as many as fit into RingBytes, at
  // least PlacesPerWorker for each of `workers`, never more than the picture's rows nor than
  // `room` bytes hold; 0 when not one row fits.
  static int Places(int rows, int width, int workers, std::size_t room) {
    const std::size_t place = std::size_t(width) * sizeof(Color) + sizeof(std::atomic<int>);
    const std::size_t want = std::max(RingBytes / place, std::size_t(workers) * PlacesPerWorker);
    return int(std::min({std::size_t(rows), want, room / place}));
  }

  // The samples are not filled in beforehand: each page of the ring is first touched by the
  // thread that traces a row into it, not all of them by the rendering thread at the start.
  RowsAhead(int rows, int width, int places)
      : RingRows(places),
        Rows(rows),
        Width(width),
        Samples(static_cast<Color*>(::operator new(std::size_t(places) * width * sizeof(Color)))),
        Traced(new std::atomic<int>[std::size_t(places)]) {
    for (int p = 0; p < places; p++) Traced[p].store(-1, std::memory_order_relaxed);
  }

  Color* Row(int i) { return Samples.get() + std::size_t(i % RingRows) * Width; }

  // The next row to trace, taken once its place is free: rows are taken in order. -1 when
  // every row is taken or the rendering stopped. A worker waits for a place.
  int Take() {
    for (;;) {
      const int sent = Sent.load();
      int i = Next.load(std::memory_order_relaxed);
      if (i >= Rows || Stopped.load()) return -1;
      if (i < sent + RingRows) {
        if (Next.compare_exchange_weak(i, i + 1, std::memory_order_relaxed)) return i;
      } else {
        Sent.wait(sent);
      }
    }
  }
  // For the rendering thread, whose next row to send out is `row`: that row when no thread has
  // taken it, or any row not taken yet while a worker has still to trace its first or no row
  // after `row` is traced yet (the rows are then all in the workers' hands, and there is
  // nothing to send meanwhile); -1 when it is to wait. Its places are free: it frees them.
  int TakeFor(int row) {
    int i = Next.load(std::memory_order_relaxed);
    // Every row before `row` is traced and counted among the events: none after it yet.
    const bool idle = Events.load(std::memory_order_relaxed) <= unsigned(row);
    const bool ahead = idle || Warm.load(std::memory_order_relaxed) < CrewSize;
    while (i < Rows && (i == row || ahead) && i < row + RingRows)
      if (Next.compare_exchange_weak(i, i + 1, std::memory_order_relaxed)) return i;
    return -1;
  }
  // Row i is traced; the rendering thread wakes if it waits.
  void Finish(int i) {
    Traced[i % RingRows].store(i, std::memory_order_release);
    Events.fetch_add(1);
    Events.notify_one();
  }
  // A worker has traced its first row.
  void Warmed() { Warm.fetch_add(1, std::memory_order_relaxed); }
  bool Ready(int i) const { return Traced[i % RingRows].load(std::memory_order_acquire) == i; }
  // Sleeps until row i is ready; reports a worker's error instead when there is one.
  void WaitFor(int i) {
    for (;;) {
      const unsigned seen = Events.load();
      if (Ready(i)) return;
      if (Failed.load()) End();
      Events.wait(seen);
    }
  }
  // The rendering thread has sent row i out: its place is free for a row further down.
  void SentOut(int i) {
    Sent.store(i + 1);
    Sent.notify_one();
  }
  // The workers of the crew that may come.
  void Expect(int workers) { CrewSize = workers; }
  // A worker begins and ends its part. One may begin after the end, and then takes no row.
  // (Active and Stopped are sequentially consistent: a worker either sees the end or is
  // waited for when the end waits.)
  void Enter() { Active.fetch_add(1); }
  void Leave() {
    if (Active.fetch_sub(1) == 1) Active.notify_all();
  }
  // Rows not yet taken stay untraced, and the workers waiting for a place wake and leave;
  // the others finish their rows. Once every worker has left or stopped at an error, a
  // worker's error is reported here: also one that came while the rendering ended, whose
  // worker never leaves the job the crew would wait for.
  void End() {
    Stopped.store(true);
    Sent.store(Rows);  // every place looks free: the workers that wait see the end
    Sent.notify_all();
    for (int a = Active.load(); a != 0; a = Active.load()) Active.wait(a);
    if (!Failed.load()) return;
    if (Flag < 0) error(HasText ? Text : nullptr);
    error(Flag, HasText ? Text : nullptr);
  }

  // On a worker: keeps the first error for the rendering thread, wakes it, and waits for the
  // end of the program.
  void HandOver(int flag, const char* str) override {
    std::unique_lock<std::mutex> hold(Lock);
    if (!Failed.load()) {
      Flag = flag;
      HasText = str != nullptr;
      if (str) snprintf(Text, sizeof Text, "%s", str);
      Failed.store(true);
    }
    Events.fetch_add(1);
    Events.notify_one();
    Leave();
    for (;;) Never.wait(hold);
  }

private:
  // Room for a whole picture at the first scale, so that the workers go on while the
  // rendering thread is held up.
  static constexpr std::size_t RingBytes = std::size_t(4) << 20;
  struct Release {
    void operator()(Color* p) const { ::operator delete(p); }
  };
  const int RingRows;  // rows the ring holds
  const int Rows;
  const int Width;
  std::unique_ptr<Color, Release> Samples;
  std::unique_ptr<std::atomic<int>[]> Traced;  // the row whose samples a place holds, or -1
  std::atomic<int> Next{0};                    // the next row to take
  std::atomic<int> Sent{0};                    // rows sent out by the rendering thread
  std::atomic<bool> Stopped{false};
  int CrewSize = 0;                 // workers of the crew
  std::atomic<int> Warm{0};         // workers that have traced a row
  std::atomic<unsigned> Events{0};  // counts the rows traced and the errors, for the waits
  std::atomic<int> Active{0};       // workers in their part, not stopped at an error
  std::atomic<bool> Failed{false};  // Flag and Text hold a worker's error
  std::mutex Lock;                  // for the first error
  std::condition_variable Never;    // where a failed worker waits for the end
  int Flag = 0;
  bool HasText = false;
  char Text[80] = {};
};

}  // namespace

Ray Scene::PrimaryRay(int x, int y, int xc, int yc) const {
  Ray R;
  R.Dir = Cam.K;  // of unit length already
  R.P = (Cam.P + double(x - xc) * Cam.I) + double(y - yc) * Cam.J;
  return R;
}

signed char Scene::Show(int x1, int y1, int x2, int y2, const FrameOutput& out, Workers& pool) {
  signed char fComplete;
  if (pool.Started() > 0 && y2 > y1 + 1 && x2 > x1 &&
      ShowThreaded(x1, y1, x2, y2, out, pool, fComplete))
    return fComplete;

  const int xc = (x1 + x2) / 2, yc = (y1 + y2) / 2;
  BoxFilter filter(x2 - x1);
  for (int y = y1; y < y2; y++) {
    for (int x = x1; x < x2; x++) filter.Next(x - x1, Trace(PrimaryRay(x, y, xc, yc)));
    out.Screen->PutRow(x1, y, filter.Line(), x2 - x1);
    out.Picture->PutRow(filter.Line(), x2 - x1);
    _CheckOlder("Scene::Show");
    // A key breaks off after a complete row and stays for the caller.
    if (out.Keys->KeyWaiting()) return 0;
  }
  return 1;
}

bool Scene::ShowThreaded(int x1, int y1, int x2, int y2, const FrameOutput& out, Workers& pool,
                         signed char& fComplete) {
  const int width = x2 - x1;
  const int places = RowsAhead::Places(y2 - y1, width, pool.Started(), out.Room);
  if (places == 0) return false;
  RowsAhead rows(y2 - y1, width, places);
  const int xc = (x1 + x2) / 2, yc = (y1 + y2) / 2;
  // Traces the samples of row i. Each worker keeps a copy of its own: the rendering thread's
  // frame, where this one lies, is written all the time, and a read from a cache line that
  // another core writes waits for it.
  const auto tracer = [this, x1, x2, y1, xc, yc](Color* samples, int i) {
    for (int x = x1; x < x2; x++) samples[x - x1] = Trace(PrimaryRay(x, y1 + i, xc, yc));
  };
  auto work = [&] {
    rows.Enter();
    HandErrorsOver(&rows);
    const auto mine = tracer;
    for (int i = rows.Take(), traced = 0; i >= 0; i = rows.Take()) {
      mine(rows.Row(i), i);
      rows.Finish(i);
      if (traced++ == 0) rows.Warmed();
    }
    HandErrorsOver(nullptr);
    rows.Leave();
  };
  // A worker without a place would only wait: the ring's places bound the workers.
  Workers::Crew crew(pool, std::max(1, places / RowsAhead::PlacesPerWorker), work);
  rows.Expect(crew.Started);

  fComplete = 1;
  BoxFilter filter(width);
  for (int y = y1; y < y2; y++) {
    const int row = y - y1;
    while (!rows.Ready(row)) {
      if (const int i = rows.TakeFor(row); i >= 0) {
        tracer(rows.Row(i), i);
        rows.Finish(i);
      } else {
        rows.WaitFor(row);
      }
    }
    const Color* samples = rows.Row(row);
    for (int x = x1; x < x2; x++) filter.Next(x - x1, samples[x - x1]);
    out.Screen->PutRow(x1, y, filter.Line(), width);
    out.Picture->PutRow(filter.Line(), width);
    rows.SentOut(row);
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
