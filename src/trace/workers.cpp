#include "trace/workers.h"

#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>

namespace {

// The kept threads and the job they run. Whoever asks for threads starts one, which starts the
// rest one after the other, so that the caller is not held up.
struct Pool {
  std::mutex Lock;
  std::condition_variable Wake;  // a job to take
  std::condition_variable Done;  // a job finished, the pool free again
  int Kept = 0;                  // threads running
  int Asked = 0;                 // threads started or being started
  int Wanted = 0;                // threads to keep: starting goes on until Asked reaches it
  bool Starting = false;         // a thread starts the rest
  bool Busy = false;             // a crew holds the pool
  void (*Prepare)() = nullptr;   // what a new thread does first
  void (*Job)(void*) = nullptr;
  void* Arg = nullptr;
  // The number of the job, from 1, so that no thread takes one job twice; read without the
  // lock by a thread that waits awake for its job.
  std::atomic<unsigned> Round{0};
  unsigned Alarm = 0;           // counts the calls for the threads to wait awake for a job soon
  int Unclaimed = 0;            // threads the job still waits for
  std::atomic<int> Running{0};  // threads in the job; the crew waits awake for it to reach 0
};

// Never destroyed: kept threads wait on it until the process ends.
alignas(Pool) unsigned char poolRoom[sizeof(Pool)];
Pool* pool = nullptr;

void* Keep(void*);

// Starts one thread, the one that starts the rest when `starter` is set, with the pool's lock
// held, which it lets go of during the start; false when the system has no more threads to
// give, and then no more are wanted.
bool StartOne(std::unique_lock<std::mutex>& hold, bool starter) {
  Pool& p = *pool;
  ++p.Asked;
  hold.unlock();
  pthread_t id;
  const bool started = pthread_create(&id, nullptr, Keep, starter ? &p : nullptr) == 0;
  if (started) pthread_detach(id);
  hold.lock();
  if (!started) p.Wanted = --p.Asked;
  return started;
}

// A kept thread. It counts itself, and the first one starts the rest, one after the other;
// then each runs every job it takes, once.
void* Keep(void* starter) {
  Pool& p = *pool;
  std::unique_lock<std::mutex> hold(p.Lock);
  ++p.Kept;
  if (starter) {
    while (p.Asked < p.Wanted && StartOne(hold, false)) {
    }
    p.Starting = false;
  }
  if (void (*prepare)() = p.Prepare) {
    hold.unlock();
    prepare();
    hold.lock();
  }
  unsigned done = 0;  // the round of the last job this thread ran
  // A program starts its threads shortly before its first picture: a new thread counts as
  // woken ahead of a picture, and waits awake for it a moment before it goes to sleep.
  unsigned alarm = p.Alarm - 1;
  for (;;) {
    p.Wake.wait(hold, [&] { return (p.Unclaimed > 0 && p.Round != done) || p.Alarm != alarm; });
    if (p.Alarm != alarm) {
      alarm = p.Alarm;
      hold.unlock();
      StayAwake([&] { return p.Round.load(std::memory_order_relaxed) != done; });
      hold.lock();
      continue;
    }
    done = p.Round;
    --p.Unclaimed;
    ++p.Running;
    void (*job)(void*) = p.Job;
    void* arg = p.Arg;
    hold.unlock();
    job(arg);
    hold.lock();
    if (--p.Running == 0) p.Done.notify_all();
  }
}

// Sees to it that threads are started until Wanted are kept: the caller starts one, which
// starts the rest. False when not even that one could be started.
bool StartMore(std::unique_lock<std::mutex>& hold) {
  Pool& p = *pool;
  if (p.Starting || p.Asked >= p.Wanted) return true;
  p.Starting = true;
  if (StartOne(hold, true)) return true;
  p.Starting = false;
  return p.Asked > 0;
}

// A process made by fork has only the thread that called it: the child starts with an empty
// pool, and the parent's lock is held across the fork so that the child's is free.
void BeforeFork() { pool->Lock.lock(); }
void AfterForkInParent() { pool->Lock.unlock(); }
void AfterForkInChild() { pool = new (poolRoom) Pool; }

Pool& ThePool() {
  static const bool made = [] {
    // The C library's own blocks (a new thread's descriptor, made by the thread that starts
    // it) stay in its first arena: a new arena maps and unmaps 128 MB, and while the address
    // space changes, every other thread's page fault waits.
    mallopt(M_ARENA_MAX, 1);
    pool = new (poolRoom) Pool;
    pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);
    return true;
  }();
  (void)made;
  return *pool;
}

}  // namespace

void WakeFrameWorkers() {
  Pool& p = ThePool();
  std::lock_guard<std::mutex> hold(p.Lock);
  ++p.Alarm;
  p.Wake.notify_all();
}

void StartFrameWorkers(int count, void (*prepare)()) {
  Pool& p = ThePool();
  std::unique_lock<std::mutex> hold(p.Lock);
  if (prepare) p.Prepare = prepare;
  p.Wanted = std::max(p.Wanted, count);
  StartMore(hold);
}

Crew::Crew(int count, void (*job)(void*), void* arg) {
  Pool& p = ThePool();
  std::unique_lock<std::mutex> hold(p.Lock);
  p.Done.wait(hold, [&] { return !p.Busy; });
  // Threads still being started take the job when they come.
  p.Wanted = std::max(p.Wanted, count);
  if (!StartMore(hold)) return;
  p.Busy = true;
  Started = count;
  p.Job = job;
  p.Arg = arg;
  ++p.Round;
  p.Unclaimed = count;
  p.Wake.notify_all();
}

Crew::~Crew() {
  if (Started == 0) return;
  Pool& p = *pool;
  std::unique_lock<std::mutex> hold(p.Lock);
  // Threads that have not taken the job yet no longer do; the last ones in it are near their
  // end, and are waited for awake.
  p.Unclaimed = 0;
  hold.unlock();
  WaitAwake([&] { return p.Running.load(std::memory_order_acquire) == 0; });
  hold.lock();
  p.Busy = false;
  p.Done.notify_all();
}

int KeptFrameWorkers() {
  Pool& p = ThePool();
  std::lock_guard<std::mutex> hold(p.Lock);
  return p.Kept;
}
