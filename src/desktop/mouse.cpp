/*
 * Funnels the requests to the mouse driver through one helper, which loads the registers, raises
 * the interrupt and returns the registers as the driver left them.
 */
#include "desktop/mouse.h"

#include <cstdint>

#include "platform/bios.h"

namespace {

REGS Mouse(uint16_t service, int bx = 0, int cx = 0, int dx = 0) {
  REGS r;
  r.ax = service;
  r.bx = static_cast<uint16_t>(bx);
  r.cx = static_cast<uint16_t>(cx);
  r.dx = static_cast<uint16_t>(dx);
  int33(r);
  return r;
}

}  // namespace

int IsMouse() {
  if (getvect(0x33) == 0) return 0;  // an empty vector: calling it would crash
  return Mouse(0x00).ax == 0xFFFF;
}

void ShowMouse() { Mouse(0x01); }

void HideMouse() { Mouse(0x02); }

void GetMouseCoo(int& x, int& y, int& MouseKey) {
  REGS r = Mouse(0x03);
  // The registers are unsigned 16-bit values; the cast restores a negative coordinate, 0xFFFF
  // becoming -1.
  x = static_cast<int16_t>(r.cx);
  y = static_cast<int16_t>(r.dx);
  MouseKey = r.bx;
}

void GetMouseCoo(PointXY& P, int& MouseKey) { GetMouseCoo(P.X, P.Y, MouseKey); }

void SetMouseCoo(int x, int y) {
  // The hide and the show pair up, so the nesting is the same afterwards.
  HideMouse();
  Mouse(0x04, 0, x, y);
  ShowMouse();
}

void SetMouseCoo(PointXY P) { SetMouseCoo(P.X, P.Y); }

void SetMouseWindow(int X1, int Y1, int X2, int Y2) {
  Mouse(0x07, 0, X1, X2);
  Mouse(0x08, 0, Y1, Y2);
}

void SetMousePage(int Page) { Mouse(0x1D, Page); }

int GetMousePage() { return Mouse(0x1E).bx; }
