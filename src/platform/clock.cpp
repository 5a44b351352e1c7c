#include "platform/clock.h"

#include <chrono>

namespace {
const auto start = std::chrono::steady_clock::now();
}

double ClockSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
