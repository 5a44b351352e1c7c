#pragma once
// A window of the desktop: a light grey panel with a raised frame holding window items.
// Items with a command form a ring whose head is the current item; the others a list.
#include "desktop/event.h"
#include "desktop/rect.h"
#include "desktop/witem.h"

class TWindow {
public:
  int Number = 0;  // the number of its section in wins.dat
  TRect R;
  int Count = 0;             // active items
  WItem* A_First = nullptr;  // the current active item, head of the ring of Count items
  WItem* P_First = nullptr;  // the passive items
  signed char fMouse = 0;    // 1 while the mouse is over A_First; 2 while it leaves it
  TWindow* Next = nullptr;   // the window above this one

  TWindow() = default;
  ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  // Adds the item described by the value part `str` of an item line, placed relative to
  // the window's position now.
  void AddItem(WItemType type, char* str);
  void Draw();
  void MoveTo(PointXY p);
  // Keeps track of the active item under the mouse: highlights it from the pass that
  // enters it and passes it the events of the following passes.
  void HandleEvent(TEvent& Event);

private:
  // The item before A_First in the ring when it was last added to: adding the items of a
  // long window then takes no walk around the ring.
  WItem* A_Before = nullptr;
};
