// Memory that runs out for real, not under the heap's limit: the address space of the process
// ends. What the program is told then, before and while its machine is made.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <new>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/heap.h"
#include "platform/machine.h"
#include "platform/videocard.h"
#include "support/fatal.h"

namespace {

// The address space the process maps now, in bytes.
rlim_t MappedNow() {
  unsigned long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
}

// Leaves the process 256 MB of address space beyond what it maps, then makes a machine with
// 4 GB of video memory.
void MakeAMachineTooLarge() {
  const rlim_t room = MappedNow() + (rlim_t(256) << 20);
  const rlimit space = {room, room};
  setrlimit(RLIMIT_AS, &space);
  VideoCard huge;
  huge.MemoryBlocks = 0xFFFF;
  Machine pc(huge);
}

const char* const OutOfMemory =
    "^Ошибка #4 !\n\nНет памяти \\(Out of memory\\)\n\nПрограмма остановлена \\.\\.\\.\n$";

// Memory may run out before any machine is in charge: the message then goes to standard
// output alone.
TEST(MemoryDeathTest, Error4WithNoMachineInChargeIsWrittenAlone) {
  EXPECT_FATAL(error(errOutOfMemory, nullptr), errOutOfMemory, OutOfMemory);
}

// The machine's own memory (its video memory) that the system refuses is a
// failed allocation like any other: the program's new handler hears of it, here with error 4,
// even while the machine is still being made.
TEST(MemoryDeathTest, VideoMemoryRefusedRunsTheNewHandler) {
  EXPECT_FATAL(
      {
        std::set_new_handler([] { error(errOutOfMemory, nullptr); });
        MakeAMachineTooLarge();
      },
      errOutOfMemory, OutOfMemory);
}

// Without a new handler the language's answer stays: std::bad_alloc.
TEST(MemoryDeathTest, VideoMemoryRefusedWithoutAHandlerThrows) {
  EXPECT_EXIT(
      {
        std::set_new_handler(nullptr);
        try {
          MakeAMachineTooLarge();
        } catch (const std::bad_alloc&) {
          std::_Exit(7);
        }
        std::_Exit(0);
      },
      testing::ExitedWithCode(7), "");
}

}  // namespace
