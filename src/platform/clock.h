#pragma once
// The processor clock: a monotonic reading in seconds since the machine in charge was
// switched on (machine.h).
#include <chrono>

double ClockSeconds();

struct Clock {
  std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();

  double Seconds() const;
  void Wait(unsigned milliseconds) const;
};
