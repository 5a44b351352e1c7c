/*
 * Owns a window's items and tracks which active one the mouse is over. AddItem sorts them by
 * command into a ring or a list; Draw and MoveTo walk both, counting around the ring because it
 * has no null end. HandleEvent makes the item under the mouse A_First, which turns the ring's head
 * without relinking anything.
 */
#include "desktop/window.h"

#include <string>

#include "desktop/mouse.h"
#include "desktop/words.h"
#include "platform/error.h"

TWindow::~TWindow() {
  // The heap is checked once after the items are gone, not before each of them.
  HeldChecks once;
  while (WItem* item = P_First) {
    P_First = item->Next;
    delete item;
  }
  for (int i = 0; i < Count; ++i) {
    WItem* next = A_First->Next;
    delete A_First;
    A_First = next;
  }
}

void TWindow::AddItem(WItemType type, char* str) {
  int command;
  ReadWord(str, ", ", command);
  WItem* item = new WItem(type, str, R.P);
  // A line gets command 0 whatever the file says, so it is passive and receives no events.
  item->Command = type == WItemType::Line ? 0 : command;
  if (item->Command != 0) {
    // The new item becomes the current one, linked in before the old current one.
    item->Next = A_First;
    // From the new item, Count steps end on the ring's last item; with Count 0 the item links to
    // itself.
    WItem* last = item;
    if (Count > 0 && A_Before && A_Before->Next == A_First)
      last = A_Before;  // the ring's order is as it was left
    else
      for (int i = 0; i < Count; ++i) last = last->Next;
    last->Next = item;
    A_Before = last;
    A_First = item;
    ++Count;
  } else {
    item->Next = P_First;
    P_First = item;
  }
  _Check("TWindow::AddItem");
}

void TWindow::Draw() {
  R.Bar(7);
  R.Border(0);
  for (WItem* item = P_First; item; item = item->Next) item->Draw(0);
  WItem* item = A_First;
  for (int i = 0; i < Count; ++i, item = item->Next) item->Draw(0);
}

void TWindow::MoveTo(PointXY p) {
  PointXY d(p.X - R.P.X, p.Y - R.P.Y);
  for (WItem* item = P_First; item; item = item->Next) item->R.P = item->R.P + d;
  WItem* item = A_First;
  for (int i = 0; i < Count; ++i, item = item->Next) item->R.P = item->R.P + d;
  R.P = p;
}

void TWindow::HandleEvent(TEvent& Event) {
  if (Count == 0) return;
  if (R.In(Event.Info.P)) {
    if (fMouse != 0) {
      if (A_First->R.In(Event.Info.P))
        A_First->HandleEvent(Event);
      else
        fMouse = 2;
    }
  } else if (fMouse != 0) {
    ++fMouse;
  }
  // The item was left, within the window or out of it. Resetting to 0 here lets the search below
  // find another item in the same call.
  if (fMouse == 2) {
    fMouse = 0;
    if (A_First->Type != WItemType::Edit) {
      HideMouse();
      A_First->Draw(0);
      ShowMouse();
    }
  }
  if (fMouse != 0) return;
  WItem* item = A_First;
  for (int i = 0; i < Count; ++i, item = item->Next) {
    if (item->R.In(Event.Info.P)) {
      fMouse = 1;
      A_First = item;
      if (item->Type != WItemType::Edit) {
        HideMouse();
        item->Draw(1);
        ShowMouse();
      }
      return;
    }
  }
}
