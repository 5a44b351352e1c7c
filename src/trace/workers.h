#pragma once
// The frame loop's worker threads, kept from their start to the end of the program. Starting a
// thread can take milliseconds on a loaded machine, as long as the whole frame loop of a small
// picture; a kept thread waits without using the processor until a frame loop has work for
// it. The threads are started with the system's own call, which puts nothing on the program's
// heap, and a process made by fork starts its own when it needs them.
#include <sched.h>

#include <chrono>
#include <thread>

// Starts threads in the background until `count` are kept; the caller goes on at once. A
// program that knows its thread count calls it early, so that the threads are there when its
// first frame loop begins. Each new thread first runs `prepare`, when given.
void StartFrameWorkers(int count, void (*prepare)() = nullptr);

// Wakes the kept threads that sleep, to wait awake a moment for a job that comes soon.
void WakeFrameWorkers();

// Kept threads running one job: up to Started threads call the body, once each, as they come
// free; threads still being started join when they come, until the crew goes. The crew then
// waits for those in the body. One crew at a time: a second waits for the first to go.
class Crew {
public:
  // Started is `count`, or 0 when not one thread can be had.
  template <class Body>
  Crew(int count, Body& body)
      : Crew(
            count, [](void* b) { (*static_cast<Body*>(b))(); }, &body) {}
  Crew(int count, void (*job)(void*), void* arg);
  ~Crew();
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  int Started = 0;
};

// The threads kept now, for tests.
int KeptFrameWorkers();

// Waits until ready() holds, awake: a thread woken from sleep can take milliseconds to run
// again on a loaded machine, as long as many rows of a picture take. It spins a moment, then
// hands the processor to other threads ready to run, for at most AwakeWait; false when
// ready() did not come true by then.
inline constexpr std::chrono::milliseconds AwakeWait{50};
template <class Ready>
bool StayAwake(Ready ready) {
  constexpr int Spins = 256;
  for (int i = 0; i < Spins; i++) {
    if (ready()) return true;
    __builtin_ia32_pause();
  }
  const auto awake = std::chrono::steady_clock::now() + AwakeWait;
  while (!ready())
    if (std::chrono::steady_clock::now() < awake)
      sched_yield();
    else
      return false;
  return true;
}

// Waits until ready() holds: awake for AwakeWait, then looking again every PollWait, asleep in
// between.
inline constexpr std::chrono::microseconds PollWait{100};
template <class Ready>
void WaitAwake(Ready ready) {
  if (StayAwake(ready)) return;
  while (!ready()) std::this_thread::sleep_for(PollWait);
}
