#pragma once
// The threads of the frame loop: one plain pool, made once by a program and handed to every
// frame loop. Its threads sleep until a job comes; a job runs on as many of them as it asks
// for, while the thread that gave it goes on with a part of its own.
#include <pthread.h>
#include <sched.h>
#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <vector>

class Workers {
public:
  // A pool for jobs of up to `threads` threads, the caller's own among them: threads - 1
  // threads, none for 1. They are started in the background, by the first of them, so that
  // the caller goes on at once; a job that comes first is taken by each as it comes.
  explicit Workers(int threads);
  // Ends the threads; none may be in a job.
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // The threads a job may have beside the caller: those started or being started, less those
  // that the system refused. A child of fork has none of its parent's threads: in a child the
  // pool has none.
  int Started();

  class Crew;

private:
  // The first thread starts the others, then serves; every other thread serves at once.
  static void* Starter(void* pool);
  static void* Server(void* pool);
  // Starts a thread running `run`; false when the system refuses. `away`: on another
  // processor than the calling thread's, where the system lets the caller choose.
  bool Start(void* (*run)(void*), pthread_t& id, bool away = false);
  // Waits for a job, runs it once, and waits for the next, until the pool ends.
  void Serve();

  std::mutex Lock;
  std::condition_variable Wake;  // a job to take, or the end of the pool
  std::condition_variable Done;  // a thread left a job, a crew went, or the starting ended
  void (*Job)(void*) = nullptr;
  void* Arg = nullptr;
  unsigned Round = 0;              // counts the jobs, so that no thread runs one job twice
  int Unclaimed = 0;               // threads the job may still take
  int Running = 0;                 // threads in the job
  bool Busy = false;               // a crew holds the pool
  bool Starting = false;           // the first thread is starting the others
  bool Ending = false;             // the pool goes
  int Wanted;                      // threads to start: threads - 1 until the system refuses one
  std::vector<pthread_t> Threads;  // those started
  const pid_t Owner;               // the process that started them
  bool Moved = false;              // the first thread started away from its maker's processors
#ifdef __GLIBC__                   // glibc's thread attributes take a set of processors
  cpu_set_t Allowed;  // the processors of the thread that made the pool: Moved takes them back
#endif
};

// One job on a pool: up to `count` of its threads call the job once each as they come free,
// until the crew goes; the crew then waits for those still in it. A second crew on the same
// pool waits until the first has gone.
class Workers::Crew {
public:
  // Started: the threads that may take the job, `count` or what the pool has, if fewer.
  template <class Body>
  Crew(Workers& pool, int count, Body& body)
      : Crew(
            pool, count, [](void* b) { (*static_cast<Body*>(b))(); }, &body) {}
  Crew(Workers& pool, int count, void (*job)(void*), void* arg);
  ~Crew();
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  int Started = 0;

private:
  Workers& Pool;
};
