// The mouse driver on interrupt 33h.
#include "platform/mouse.h"

#include <algorithm>
#include <utility>

#include "platform/machine.h"

namespace {

// Limits arrive as two 16-bit registers holding signed values, in either order.
void SetLimits(int& lo, int& hi, uint16_t a, uint16_t b) {
  lo = static_cast<int16_t>(a);
  hi = static_cast<int16_t>(b);
  if (lo > hi) std::swap(lo, hi);
}

// The button state after every change that is still queued.
uint16_t LatestButtons(const MouseDriver& d) {
  return d.Changes.empty() ? d.Buttons : d.Changes.back();
}

}  // namespace

void MouseDriver::Clip() {
  const int x = X, y = Y;
  X = std::clamp(X, MinX, MaxX);
  Y = std::clamp(Y, MinY, MaxY);
  if (X != x || Y != y) ++Placed;
}

void MouseDriver::Motion(int x, int y) {
  X = x;
  Y = y;
  Clip();
}

void MouseDriver::Button(int button, bool down) {
  uint16_t bit = static_cast<uint16_t>(1u << button);
  uint16_t now = LatestButtons(*this);
  uint16_t next = down ? now | bit : now & ~bit;
  if (next != now) Changes.push_back(next);
}

void MouseDriver::ForgetChanges() {
  Changes.clear();
  Buttons = 0;
  Reported = kPollsPerChange;
}

void MouseDriver::Int33(REGS& r) {
  if (!Installed) return;
  switch (r.ax) {
    case 0x00:  // reset: hidden, centred, whole screen, no pending changes
      Buttons = LatestButtons(*this);
      Changes.clear();
      Reported = kPollsPerChange;
      Shown = -1;
      MinX = 0, MaxX = 639, MinY = 0, MaxY = 479;
      X = 320, Y = 240;
      ++Placed;
      Page = 0;
      r.ax = 0xFFFF;
      r.bx = 2;
      break;
    case 0x01:  // show: the count never rises above 0
      if (Shown < 0) ++Shown;
      break;
    case 0x02:  // hide
      --Shown;
      break;
    case 0x03: {  // position and buttons
      Pc.Driver().Pump(Changes.empty());
      if (Pc.Keys.Reads != KeyReads) {
        KeyReads = Pc.Keys.Reads;
        Reported = kPollsPerChange;
      }
      if (!Changes.empty() && Reported >= kPollsPerChange) {
        Buttons = Changes.front();
        Changes.pop_front();
        Reported = 0;
      }
      ++Reported;
      ++Polls;
      r.bx = Buttons;
      r.cx = static_cast<uint16_t>(X);
      r.dx = static_cast<uint16_t>(Y);
      break;
    }
    case 0x04:  // move the cursor
      X = static_cast<int16_t>(r.cx);
      Y = static_cast<int16_t>(r.dx);
      ++Placed;
      Clip();
      break;
    case 0x07:
      SetLimits(MinX, MaxX, r.cx, r.dx);
      Clip();
      break;
    case 0x08:
      SetLimits(MinY, MaxY, r.cx, r.dx);
      Clip();
      break;
    case 0x1D: Page = r.bx; break;
    case 0x1E: r.bx = static_cast<uint16_t>(Page); break;
    default: break;
  }
}
