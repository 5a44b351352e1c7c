#include "trace/workers.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>

namespace {

// The kept threads and the job they run. Whoever asks for threads starts one, which starts the
// rest one after the other, so that the caller is not held up.
struct Pool {
  std::mutex Lock;
  std::condition_variable Wake;  // a job to take
  std::condition_variable Done;  // a start finished, a job finished, the pool free again
  int Kept = 0;                  // threads started
  int Wanted = 0;                // threads to keep: starting goes on until Kept reaches it
  bool Starting = false;         // a thread is being started
  bool Busy = false;             // a crew holds the pool
  void (*Job)(void*) = nullptr;
  void* Arg = nullptr;
  unsigned Round = 0;  // the number of the job, from 1, so that no thread takes one job twice
  int Unclaimed = 0;   // threads the job still waits for
  int Running = 0;     // threads in the job
};

// Never destroyed: kept threads wait on it until the process ends.
alignas(Pool) unsigned char poolRoom[sizeof(Pool)];
Pool* pool = nullptr;

void* Keep(void*);

// Starts one thread, with the pool's lock held, which it lets go of during the start; false
// when the system has no more threads to give.
bool StartOne(std::unique_lock<std::mutex>& hold) {
  Pool& p = *pool;
  p.Starting = true;
  hold.unlock();
  pthread_t id;
  const bool started = pthread_create(&id, nullptr, Keep, nullptr) == 0;
  if (started) pthread_detach(id);
  hold.lock();
  p.Starting = false;
  if (started)
    ++p.Kept;
  else
    p.Wanted = p.Kept;  // no more can be had now
  p.Done.notify_all();
  return started;
}

// A kept thread. The new threads start the rest, one after the other, taking turns: a thread
// may begin before the start that made it has been counted; then each runs every job it
// takes, once.
void* Keep(void*) {
  Pool& p = *pool;
  std::unique_lock<std::mutex> hold(p.Lock);
  while (p.Kept < p.Wanted) {
    if (p.Starting)
      p.Done.wait(hold);
    else if (!StartOne(hold))
      break;
  }
  unsigned done = 0;  // the round of the last job this thread ran
  for (;;) {
    p.Wake.wait(hold, [&] { return p.Unclaimed > 0 && p.Round != done; });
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
  if (p.Starting || p.Kept >= p.Wanted) return true;
  return StartOne(hold) || p.Kept > 0;
}

// A process made by fork has only the thread that called it: the child starts with an empty
// pool, and the parent's lock is held across the fork so that the child's is free.
void BeforeFork() { pool->Lock.lock(); }
void AfterForkInParent() { pool->Lock.unlock(); }
void AfterForkInChild() { pool = new (poolRoom) Pool; }

Pool& ThePool() {
  static const bool made = [] {
    pool = new (poolRoom) Pool;
    pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);
    return true;
  }();
  (void)made;
  return *pool;
}

}  // namespace

void StartFrameWorkers(int count) {
  Pool& p = ThePool();
  std::unique_lock<std::mutex> hold(p.Lock);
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
  // Threads that have not taken the job yet no longer do.
  p.Unclaimed = 0;
  p.Done.wait(hold, [&] { return p.Running == 0; });
  p.Busy = false;
  p.Done.notify_all();
}

int KeptFrameWorkers() {
  Pool& p = ThePool();
  std::lock_guard<std::mutex> hold(p.Lock);
  return p.Kept;
}
