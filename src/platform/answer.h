// How every program answers --help and --version: on standard output, with a failed write
// reported.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

// Writes TEXT on standard output and returns the program's exit status: 0, or 1 with a
// message on standard error when it could not be written (a full disc, say).
inline int Answer(const char* program, const std::string& text) {
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "%s: cannot write on standard output: %s\n", program, std::strerror(errno));
  return 1;
}
