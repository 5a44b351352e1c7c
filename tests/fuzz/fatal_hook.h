#pragma once
// The code under fuzzing ends the process on bad input, through a numbered fatal error. For
// the fuzzer the error routines are linked to stand-ins (the linker's --wrap) that throw
// instead, so that one process goes on through every input.
#include <functional>
#include <initializer_list>

// Runs `body` on one input. A fatal error that the input may rightly cause (one of
// `expected`) ends that run; any other aborts, so that the fuzzer keeps the input. An input
// without error runs a second time with leak reports on: what an error leaves allocated is
// no leak, since the program ends there.
void RunInput(const std::function<void()>& body, std::initializer_list<int> expected);

// A scratch folder made the current directory for the whole fuzzing run.
void EnterScratchFolder();
// Writes `size` bytes to the file `name` in the current directory.
void WriteFile(const char* name, const void* data, unsigned long size);
