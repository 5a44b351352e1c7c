// The mouse driver on interrupt 33h and the DOS call that reads an interrupt vector.
#include "platform/mouse.h"

#include <algorithm>
#include <utility>

#include "platform/bios.h"
#include "platform/host.h"
#include "platform/keyboard.h"

namespace {

MouseDriver& Driver() {
  static MouseDriver d;
  return d;
}

void Clip(MouseDriver& d) {
  d.X = std::clamp(d.X, d.MinX, d.MaxX);
  d.Y = std::clamp(d.Y, d.MinY, d.MaxY);
}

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

const MouseDriver& Mouse() { return Driver(); }

void ResetMouse(bool installed) {
  Driver() = MouseDriver();
  Driver().Installed = installed;
}

void MouseMotion(int x, int y) {
  MouseDriver& d = Driver();
  d.X = x;
  d.Y = y;
  Clip(d);
}

void MouseButton(int button, bool down) {
  MouseDriver& d = Driver();
  uint16_t bit = static_cast<uint16_t>(1u << button);
  uint16_t now = LatestButtons(d);
  uint16_t next = down ? now | bit : now & ~bit;
  if (next != now) d.Changes.push_back(next);
}

void ForgetButtonChanges() {
  MouseDriver& d = Driver();
  d.Changes.clear();
  d.Buttons = 0;
  d.Reported = kPollsPerChange;
}

void int33(REGS& r) {
  MouseDriver& d = Driver();
  if (!d.Installed) return;
  switch (r.ax) {
    case 0x00:  // reset: hidden, centred, whole screen, no pending changes
      d.Buttons = LatestButtons(d);
      d.Changes.clear();
      d.Reported = kPollsPerChange;
      d.Shown = -1;
      d.MinX = 0, d.MaxX = 639, d.MinY = 0, d.MaxY = 479;
      d.X = 320, d.Y = 240;
      d.Page = 0;
      r.ax = 0xFFFF;
      r.bx = 2;
      break;
    case 0x01:  // show: the count never rises above 0
      if (d.Shown < 0) ++d.Shown;
      break;
    case 0x02:  // hide
      --d.Shown;
      break;
    case 0x03: {  // position and buttons
      CurrentHost().Pump(d.Changes.empty());
      if (KeyReads() != d.KeyReads) {
        d.KeyReads = KeyReads();
        d.Reported = kPollsPerChange;
      }
      if (!d.Changes.empty() && d.Reported >= kPollsPerChange) {
        d.Buttons = d.Changes.front();
        d.Changes.pop_front();
        d.Reported = 0;
      }
      ++d.Reported;
      ++d.Polls;
      r.bx = d.Buttons;
      r.cx = static_cast<uint16_t>(d.X);
      r.dx = static_cast<uint16_t>(d.Y);
      break;
    }
    case 0x04:  // move the cursor
      d.X = static_cast<int16_t>(r.cx);
      d.Y = static_cast<int16_t>(r.dx);
      Clip(d);
      break;
    case 0x07:
      SetLimits(d.MinX, d.MaxX, r.cx, r.dx);
      Clip(d);
      break;
    case 0x08:
      SetLimits(d.MinY, d.MaxY, r.cx, r.dx);
      Clip(d);
      break;
    case 0x1D:
      d.Page = r.bx;
      break;
    case 0x1E:
      r.bx = static_cast<uint16_t>(d.Page);
      break;
    default:
      break;
  }
}

uint32_t getvect(int n) {
  // The handlers this machine has: the video BIOS, DOS itself and the mouse driver.
  switch (n) {
    case 0x10: return 0xF000F065u;
    case 0x21: return 0x00A01460u;
    case 0x33: return Driver().Installed ? 0xC8000010u : 0;
    default: return 0;
  }
}
