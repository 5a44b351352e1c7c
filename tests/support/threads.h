#pragma once
// What the tests of threads wait for and count.
#include <chrono>
#include <filesystem>
#include <thread>

// Waits at most ten seconds for `until` to hold, looking again every 100 µs; false when it
// did not come true.
template <class Until>
bool WaitFor(Until until) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!until()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return true;
}

// The threads of this process now.
inline int Tasks() {
  int n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    ++n;
  return n;
}

// Built with ThreadSanitizer, which starts no thread in a child of a process that has
// threads and whose own allocator fails under a tight limit of the address space.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool ThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool ThreadSanitizer = true;
#else
inline constexpr bool ThreadSanitizer = false;
#endif
#else
inline constexpr bool ThreadSanitizer = false;
#endif
