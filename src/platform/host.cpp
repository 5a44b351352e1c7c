#include "platform/host.h"

#include <poll.h>
#include <unistd.h>

#include "platform/codepage.h"
#include "platform/machine.h"

Host::Host(Machine& pc) : Pc(pc), Before(pc.SetDriver(this)) {}

Host::~Host() {
  if (Driving) Pc.SetDriver(Before);
}

void Host::Wait(unsigned milliseconds) { Pc.Timer.Wait(milliseconds); }

void ConsoleHost::Pump(bool idle) {
  if (!isatty(STDIN_FILENO)) return;
  // A program that polls in a tight loop waits a little; one that works between polls
  // (a rendering testing the keyboard after each row) does not.
  const double now = Pc.Timer.Seconds();
  const bool spinning = idle && now - LastPoll < 0.001;
  pollfd p{STDIN_FILENO, POLLIN, 0};
  const int ready = poll(&p, 1, spinning ? 5 : 0);
  LastPoll = Pc.Timer.Seconds();
  if (ready <= 0 || !(p.revents & POLLIN)) return;
  char bytes[256];
  const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
  if (n <= 0) return;
  Pending.append(bytes, n);
  // A character cut off at the end of the read waits for the rest of its bytes.
  size_t complete = Pending.size(), start = complete;
  while (start > 0 && (Pending[start - 1] & 0xC0) == 0x80) --start;
  if (start > 0) {
    const unsigned char lead = Pending[start - 1];
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (complete - (start - 1) < length) complete = start - 1;
  }
  for (char c : Utf8ToCp866(std::string_view(Pending).substr(0, complete)))
    Pc.Keys.Push(c == '\n' ? 13 : static_cast<uint8_t>(c));  // a terminal's Enter is a line feed
  Pending.erase(0, complete);
}

bool ConsoleHost::KeyCanCome() const { return isatty(STDIN_FILENO); }
