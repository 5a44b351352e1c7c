#include "platform/host.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace {

// Machines and hosts take charge while they live and give it back in the order they end, so
// a test or a program can make one inside another's time without saving anything.
TEST(Machines, NestAndGiveTheChargeBack) {
  Machine outer;
  EXPECT_EQ(&CurrentMachine(), &outer);
  EXPECT_EQ(&CurrentHost(), &outer.Console) << "a machine without a host reads the terminal";
  PushKey('o');
  {
    HeadlessHost host(outer);
    EXPECT_EQ(&CurrentHost(), &host);
    {
      HeadlessHost inner;  // a machine of its own
      EXPECT_NE(&CurrentMachine(), &outer);
      EXPECT_EQ(&CurrentHost(), &inner);
      EXPECT_EQ(KeysWaiting(), 0) << "the inner machine has a keyboard of its own";
      PushKey('i');
      setcolor(9);
      EXPECT_EQ(Card().Mode, 3);
    }
    EXPECT_EQ(&CurrentMachine(), &outer);
    EXPECT_EQ(&CurrentHost(), &host);
  }
  EXPECT_EQ(&CurrentHost(), &outer.Console);
  EXPECT_EQ(KeysWaiting(), 1);
  EXPECT_EQ(getch(), 'o');
  EXPECT_EQ(getcolor(), 15) << "the inner machine's graphics settings stayed there";
}

// A machine's memory is the heap's limit while it is in charge.
TEST(Machines, MemoryIsTheHeapLimitWhileInCharge) {
  if (!HeapGuarded) GTEST_SKIP() << "the sanitizer build has no memory limit";
  const std::size_t inUse = HeapInUse();
  Machine outer(VideoCard(), inUse + (std::size_t(4) << 20));
  EXPECT_EQ(coreleft(), outer.Memory - HeapInUse());
  {
    Machine small(VideoCard(), HeapInUse() + 1000);
    EXPECT_LE(coreleft(), 1000u);
    EXPECT_EQ(::operator new(2000, std::nothrow), nullptr) << "beyond the small machine's memory";
  }
  EXPECT_EQ(coreleft(), outer.Memory - HeapInUse()) << "the outer machine's memory is back";
  void* block = ::operator new(2000, std::nothrow);
  EXPECT_NE(block, nullptr);
  ::operator delete(block);
}

// BOKAL_MEMORY gives the programs' machine its memory in megabytes.
TEST(Machines, MemoryFromTheEnvironment) {
  unsetenv("BOKAL_MEMORY");
  EXPECT_EQ(MemoryFromEnvironment(), DefaultMemory);
  setenv("BOKAL_MEMORY", "16", 1);
  EXPECT_EQ(MemoryFromEnvironment(), std::size_t(16) << 20);
  setenv("BOKAL_MEMORY", "1", 1);
  EXPECT_EQ(MemoryFromEnvironment(), std::size_t(1) << 20);
  unsetenv("BOKAL_MEMORY");
}

TEST(MachinesDeathTest, MemoryFromTheEnvironmentThatIsNoSizeEndsWithStatus2) {
  for (const char* bad : {"", "0", "4096", "12x", "-3", "4M"}) {
    EXPECT_EXIT(
        {
          setenv("BOKAL_MEMORY", bad, 1);
          MemoryFromEnvironment();
        },
        testing::ExitedWithCode(2), "BOKAL_MEMORY must be the memory in megabytes")
        << "'" << bad << "'";
  }
}

// Standard input becomes a terminal whose other side the test types into.
class Terminal : public testing::Test {
protected:
  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios t;
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    savedStdin = dup(STDIN_FILENO);
    dup2(slave, STDIN_FILENO);
    close(slave);
  }
  void TearDown() override {
    dup2(savedStdin, STDIN_FILENO);
    close(savedStdin);
    close(master);
  }
  void Type(const char* bytes) {
    ASSERT_EQ(write(master, bytes, strlen(bytes)), ssize_t(strlen(bytes)));
  }
  int master = -1, savedStdin = -1;
  Machine pc;  // without a host: its keys come from the terminal
};

TEST_F(Terminal, KeysComeFromTheTerminalInCodePage866) {
  EXPECT_TRUE(KeyCanCome());
  Type("\xD0");  // the first byte of "ж" alone is no key yet
  // Polls until the host has taken the byte from the terminal, two seconds at most.
  int unread = 1;
  for (int i = 0; i < 2000 && unread > 0; ++i) {
    EXPECT_EQ(kbhit(), 0);
    ASSERT_EQ(ioctl(STDIN_FILENO, FIONREAD, &unread), 0);
    if (unread > 0) usleep(1000);
  }
  ASSERT_EQ(unread, 0) << "the byte never left the terminal";
  EXPECT_EQ(kbhit(), 0);
  Type("\xB6z\n");
  EXPECT_EQ(getch(), 0xA6);
  EXPECT_EQ(getch(), 'z');
  EXPECT_EQ(getch(), 13) << "Enter";
}

}  // namespace
