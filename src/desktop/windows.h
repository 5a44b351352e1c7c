#pragma once
// The window manager: the stack of windows on the desktop, read by number from the window
// description file wins.dat, and the routing of events with window dragging.
#include <cstdio>

#include "desktop/event.h"
#include "desktop/rect.h"
#include "desktop/window.h"

// Colour of the outline of a dragged window, drawn in XOR.
extern int Window_Move_Color;
// 0: a dotted outline follows the mouse and the window moves when the button is let go;
// 1: the window itself moves and the desktop is redrawn at every step.
extern int fSpeed;

// Reads one line into `str` without its line end (LF or CR LF). Returns 0, or 1 when
// `max_len` characters came without a line end.
signed char FReadStr(FILE* F, char* str, unsigned max_len);
// The index of the keyword `Str` (made upper case in place) in WC (desktop/keywords.h); 9
// when it is none.
int WCNumber(char* Str);

class TWindows {
public:
  TRect R;                   // the screen
  TWindow* First = nullptr;  // the bottom window
  TWindow* Last = nullptr;   // the topmost window, which receives the input
  int NextW = 32767;         // number of the last section header read; 32767 when unknown
  signed char fMove = 0;     // 1 while a window is dragged
  signed char fRaise = 0;    // 1 while the left button that brought a window up is held
  TRect M;                   // drag: M.P the mouse at the last step, (M.dX, M.dY) the
                             // window's corner less the mouse when the drag began
  FILE* F = nullptr;         // wins.dat

  // Opens wins.dat; its absence is error 3.
  TWindows();
  ~TWindows();
  TWindows(const TWindows&) = delete;
  TWindows& operator=(const TWindows&) = delete;

  // Loads window N and puts it on top, without drawing it. The file is read forward while
  // the numbers asked for grow; a lower number starts again from the beginning.
  void Read(int N);
  void AddItem(TWindow* Item);
  // Clears the screen and draws every window from the bottom up.
  void Draw();
  // Drags the topmost window with the right button, brings a lower window up on a button
  // press over it (that click goes no further), and passes everything else to the topmost
  // window.
  void HandleEvent(TEvent& Event);
  // Deletes the topmost window numbered `n`, without redrawing.
  void Delete(int n);

private:
  // The rest of the click that brought a window up, its held passes and its release: true
  // when the event is one of them and goes nowhere.
  bool RaisingClick(const TEvent& Event);
  // Brings the window under the mouse to the top, if there is one below the topmost.
  void Raise(const TEvent& Event);
  // The right button pressed at P in the topmost window: a drag begins, its steps follow
  // the mouse, and anything but a held right button ends it at P.
  void StartDrag(PointXY P);
  void Drag(const TEvent& Event);
  void EndDrag(TRect H, PointXY P);
  // The dragged window's dotted outline H in XOR (drawn again, it is gone); nothing when
  // the window itself follows the mouse.
  void Outline(TRect H);
  // Takes the window nearest the top for which `match` holds out of the stack; null when
  // there is none.
  template <class Match>
  TWindow* Unlink(Match match);
};
