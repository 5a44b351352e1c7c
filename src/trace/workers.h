#pragma once
// The frame loop's worker threads, kept from their start to the end of the program. Starting a
// thread can take milliseconds on a loaded machine, as long as the whole frame loop of a small
// picture; a kept thread waits without using the processor until a frame loop has work for
// it. The threads are started with the system's own call, which puts nothing on the program's
// heap, and a process made by fork starts its own when it needs them.

// Starts threads in the background until `count` are kept; the caller goes on at once. A
// program that knows its thread count calls it early, so that the threads are there when its
// first frame loop begins.
void StartFrameWorkers(int count);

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
