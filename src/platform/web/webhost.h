#pragma once
// The emulated PC in a browser page: the card's screen on the canvas #screen at the largest
// whole scale that fits the page, keys and typed text as DOS keys, the mouse followed over
// the canvas (and beyond it while a button is held), the speaker through Web Audio.
//
// The program's loops never return to the browser by themselves, so the host hands control
// back to it from the polls (the program is built with Asyncify): a poll that finds nothing
// soon after the last one waits a few milliseconds, and a busy program (a rendering testing
// the keyboard after each row) lets the browser in every RenderingFrameMs (on the desktop
// FrameMs). The screen is drawn just before, once a change is there to show; input arrives
// while the browser has control.
// The tracer's code is built without that (web/page.cmake), so an error, which may come in
// its midst, shows its message and ends the program without waiting for the key.
#include <emscripten/html5.h>
#include <cstdint>
#include <deque>

#include "platform/hardware.h"
#include "platform/host.h"

class WebHost : public Host {
public:
  // Drives `pc` from now on; listens to the page's keys and mouse.
  explicit WebHost(Machine& pc);
  ~WebHost() override;

  void Pump(bool idle) override;
  void Wait(unsigned milliseconds) override;
  bool HasWindow() const override { return true; }
  bool KeyCanCome() const override { return true; }
  const char* ScreenError() const override { return nullptr; }
  bool HasSpeaker() const override { return true; }
  bool CanWaitAnywhere() const override { return false; }
  void ShowLast() override { Redraw(); }

  // A click of the left button, as the user would make it, at the place that `at` gives: after
  // the clicks queued before it, once the desktop has seen the one before and `at` finds its
  // place (false while it is not there yet).
  void Click(bool (*at)(int& x, int& y));

private:
  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self);
  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
  static EM_BOOL OnBlur(int type, const EmscriptenFocusEvent* e, void* self);
  void MouseAt(double clientX, double clientY);
  void Yield(unsigned milliseconds);
  void Redraw();
  bool Rendering() const;
  void NextClick();

  enum class Stage { None, Moved, Clicked };
  std::deque<bool (*)(int&, int&)> Clicks;
  Stage Clicking = Stage::None;  // how far the first of Clicks has gone
  uint32_t PollMark = 0;         // the mouse's polls when the click's move was made
  bool BreakPending = false;     // Ctrl-C or Ctrl-Break came
  HardwareVector<uint8_t> Rgba;  // the screen as the canvas takes it
  bool ShiftLeft = false, ShiftRight = false, AltLeft = false, ScrollLock = false;
  bool Held = false;  // a mouse button went down over the canvas and is still down
  bool WasRendering = false;
  bool Announced = true;  // the page was told of the last rendering's files
  uint32_t DrawnChanges = 0;
  int DrawnMouseX = -1, DrawnMouseY = -1, DrawnMouseShown = -2, DrawnMode = -1;
  double LastYield = 0, LastPump = 0;  // milliseconds
};
