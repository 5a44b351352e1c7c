/*
 * Turns numbered fatal errors into C++ exceptions for the fuzzers: the wrappers throw the number,
 * and RunInput catches it, checks it against the numbers allowed, and repeats the body when
 * nothing was thrown.
 */
#include "fatal_hook.h"

#include <sanitizer/lsan_interface.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "desktop/allimages.h"

namespace {

struct FatalError {
  int Flag;
};

}  // namespace

// error(int, const char*), error(int, const char*, std::span<const char* const>) and
// error(const char*).
extern "C" [[noreturn]] void __wrap__Z5erroriPKc(int flag, const char*) { throw FatalError{flag}; }
// The mangled names spell out the parameter types, so a changed signature of error needs a changed
// name here.
extern "C" [[noreturn]] void __wrap__Z5erroriPKcSt4spanIKS0_Lm18446744073709551615EE(
    int flag, const char*, std::span<const char* const>) {
  throw FatalError{flag};
}
extern "C" [[noreturn]] void __wrap__Z5errorPKc(const char*) { throw FatalError{255}; }

void RunInput(const std::function<void()>& body, std::initializer_list<int> expected) {
  // 0 stands for a run without an error, which relies on fatal errors having other numbers.
  int flag = 0;
  __lsan_disable();
  try {
    body();
  } catch (const FatalError& e) {
    flag = e.Flag;
    // The throw skipped the rest of the body with its own cleanup, so the pictures are dropped
    // here before the next input.
    AllImages::Done();
  }
  __lsan_enable();
  if (flag == 0) {
    // This run is outside the try, so the body must behave the same twice: a fatal error now would
    // go uncaught.
    body();
  } else if (std::find(expected.begin(), expected.end(), flag) == expected.end()) {
    std::fprintf(stderr, "fuzz: unexpected fatal error %d\n", flag);
    std::abort();
  }
}

void EnterScratchFolder() {
  char dir[] = "/tmp/bokal-fuzz-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) {
    std::perror(dir);
    std::abort();
  }
}

void WriteFile(const char* name, const void* data, unsigned long size) {
  FILE* f = std::fopen(name, "wb");
  // The close is checked too, since buffered bytes may fail to reach the file only then.
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
    std::perror(name);
    std::abort();
  }
}
