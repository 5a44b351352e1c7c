// The host in charge, and the host of a machine without a window: its keys come from the
// terminal when standard input is one.
#include "platform/host.h"

#include <poll.h>
#include <unistd.h>

#include "platform/keyboard.h"

namespace {

class Console : public Host {
public:
  void Pump(bool idle) override {
    if (!isatty(STDIN_FILENO)) return;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, idle ? 5 : 0) <= 0 || !(p.revents & POLLIN)) return;
    unsigned char bytes[64];
    ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    for (ssize_t i = 0; i < n; ++i)
      PushKey(bytes[i] == '\n' ? 13 : bytes[i]);  // a terminal's Enter is a line feed
  }
  bool HasWindow() const override { return false; }
  bool KeyCanCome() const override { return isatty(STDIN_FILENO); }
  const char* ScreenError() const override { return nullptr; }
};

Host* installed = nullptr;

}  // namespace

Host& CurrentHost() {
  static Console console;
  return installed ? *installed : console;
}

void InstallHost(Host* host) { installed = host; }
