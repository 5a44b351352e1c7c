#include "trace/workers.h"

#include <unistd.h>
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstddef>
#include <new>

namespace {

// A thread's stack: room enough for the tracer and for an error's report. The system's
// default of 8 MB would make 1024 threads take 8 GB of address space, and a thread whose
// large stack the C library does not keep for reuse unmaps it as it ends, which interrupts
// every core that runs the process.
constexpr std::size_t StackBytes = std::size_t(256) << 10;

}  // namespace

Workers::Workers(int threads) : Wanted(std::max(threads - 1, 0)), Owner(getpid()) {
  Threads.reserve(std::size_t(Wanted));
  if (Wanted == 0) return;
#ifdef M_ARENA_MAX
  // The C library's own blocks (the descriptor of a new thread, made by the thread that
  // starts it) stay in its first arena: a new arena maps 128 MB, and while the address space
  // changes, every other thread's page fault waits. (glibc)
  mallopt(M_ARENA_MAX, 1);
#endif
  // Held until the first thread is listed, so that it counts itself among those started.
  std::lock_guard<std::mutex> hold(Lock);
  pthread_t id;
  Starting = Start(Starter, id, true);
  if (Starting)
    Threads.push_back(id);
  else
    Wanted = 0;
}

Workers::~Workers() {
  // In a child of fork the threads are the parent's and are not there to be ended. Their
  // waits are still counted in the condition variables as fork copied them, whose
  // destruction would wait for them for ever: fresh ones take their place.
  if (getpid() != Owner) {
    new (&Wake) std::condition_variable;
    new (&Done) std::condition_variable;
    return;
  }
  {
    std::unique_lock<std::mutex> hold(Lock);
    Done.wait(hold, [&] { return !Starting; });
    Ending = true;
  }
  Wake.notify_all();
  for (pthread_t id : Threads) pthread_join(id, nullptr);
}

int Workers::Started() {
  if (getpid() != Owner) return 0;
  std::lock_guard<std::mutex> hold(Lock);
  return Wanted;
}

// The threads are started with the system's own call, which puts nothing on the program's
// heap: the pool adds no block that a heap check walks.
bool Workers::Start(void* (*run)(void*), pthread_t& id, [[maybe_unused]] bool away) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, StackBytes);
#ifdef __GLIBC__
  // A new thread may be queued on its maker's processor and wait there until the maker's
  // time slice ends, milliseconds on a busy machine, and with the first thread every other.
  const int here = away ? sched_getcpu() : -1;
  if (here >= 0 && sched_getaffinity(0, sizeof Allowed, &Allowed) == 0) {
    cpu_set_t elsewhere = Allowed;
    CPU_CLR(here, &elsewhere);
    Moved = CPU_COUNT(&elsewhere) > 0 &&
            pthread_attr_setaffinity_np(&attributes, sizeof elsewhere, &elsewhere) == 0;
  }
#endif
  const bool started = pthread_create(&id, &attributes, run, this) == 0;
  pthread_attr_destroy(&attributes);
  // A set of processors that the system will not take: the thread starts where it likes.
  if (!started && away && Moved) {
    Moved = false;
    return Start(run, id);
  }
  return started;
}

// Starts the others one after the other, the lock let go meanwhile; a thread that the system
// refuses ends the starting, and the pool keeps those it has.
void* Workers::Starter(void* pool) {
  Workers& w = *static_cast<Workers*>(pool);
#ifdef __GLIBC__
  if (w.Moved) pthread_setaffinity_np(pthread_self(), sizeof w.Allowed, &w.Allowed);
#endif
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(w.Lock);
      if (int(w.Threads.size()) >= w.Wanted) {
        w.Starting = false;
        break;
      }
    }
    pthread_t id;
    const bool started = w.Start(Server, id);
    std::lock_guard<std::mutex> hold(w.Lock);
    if (started)
      w.Threads.push_back(id);
    else
      w.Wanted = int(w.Threads.size());
  }
  w.Done.notify_all();
  w.Serve();
  return nullptr;
}

void* Workers::Server(void* pool) {
  static_cast<Workers*>(pool)->Serve();
  return nullptr;
}

void Workers::Serve() {
  std::unique_lock<std::mutex> hold(Lock);
  unsigned done = 0;  // the round of the last job this thread took; jobs count from 1
  for (;;) {
    Wake.wait(hold, [&] { return Ending || (Unclaimed > 0 && Round != done); });
    if (Ending) return;
    done = Round;
    --Unclaimed;
    ++Running;
    void (*job)(void*) = Job;
    void* arg = Arg;
    hold.unlock();
    job(arg);
    hold.lock();
    if (--Running == 0) Done.notify_all();
  }
}

Workers::Crew::Crew(Workers& pool, int count, void (*job)(void*), void* arg) : Pool(pool) {
  const int threads = pool.Started();
  count = std::min(count, threads);
  if (count <= 0) return;
  {
    std::unique_lock<std::mutex> hold(pool.Lock);
    pool.Done.wait(hold, [&] { return !pool.Busy; });
    pool.Busy = true;
    pool.Job = job;
    pool.Arg = arg;
    ++pool.Round;
    pool.Unclaimed = count;
  }
  Started = count;
  // Only as many threads wake as the job may take.
  if (count == threads)
    pool.Wake.notify_all();
  else
    for (int i = 0; i < count; i++) pool.Wake.notify_one();
}

Workers::Crew::~Crew() {
  if (Started == 0) return;
  std::unique_lock<std::mutex> hold(Pool.Lock);
  // Threads that have not taken the job yet no longer do.
  Pool.Unclaimed = 0;
  Pool.Done.wait(hold, [&] { return Pool.Running == 0; });
  Pool.Busy = false;
  Pool.Done.notify_all();
}
