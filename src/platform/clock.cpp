/*
 * Gives seconds elapsed since Start, unaffected by wall-clock changes, and waits by blocking the
 * calling thread.
 */
#include "platform/clock.h"

#include <thread>

double Clock::Seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

void Clock::Wait(unsigned milliseconds) const {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
