#include "platform/host.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/headless/headless.h"
#include "platform/keyboard.h"

namespace {

TEST(Hosts, TheHeadlessHostStandsInWhileItLives) {
  Host* before = &CurrentHost();
  {
    HeadlessHost host;
    EXPECT_EQ(&CurrentHost(), &host);
    EXPECT_FALSE(CurrentHost().HasWindow());
  }
  EXPECT_EQ(&CurrentHost(), before);
  EXPECT_EQ(CurrentHost().ScreenError(), nullptr);
}

// Standard input becomes a terminal whose other side the test types into.
class Terminal : public testing::Test {
protected:
  void SetUp() override {
    ResetKeyboard();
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
  void Type(const char* bytes) { ASSERT_EQ(write(master, bytes, strlen(bytes)), ssize_t(strlen(bytes))); }
  int master = -1, savedStdin = -1;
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
