/*
 * Turns key events into commands, mouse motion and button events by rewriting the event in place.
 * Registered hot keys go first; a match makes the event a command, so neither the built-in keys
 * nor the Shift check changes it again.
 */
#include "desktop/keys.h"

#include "desktop/keyflags.h"
#include "desktop/mouse.h"

void THotKey::HandleEvent(TEvent& Event) {
  if (Event.What == evKey && Event.Info.K == K) {
    Event.What = evCommand;
    Event.Info.C = Com;
  }
}

TKeys::~TKeys() {
  while (First) {
    THotKey* next = First->Next;
    delete First;
    First = next;
  }
}

void TKeys::Add(unsigned command, char code, char extcode) {
  THotKey* k = new THotKey(command, code, extcode);
  k->Next = First;
  First = k;
}

void TKeys::HandleEvent(TEvent& Event) {
  // The list starts with the newest entry, so of two entries for one key the one added last wins.
  for (THotKey* k = First; k; k = k->Next) k->HandleEvent(Event);
  if (Event.What == evKey) {
    int x, y, buttons;
    GetMouseCoo(x, y, buttons);
    bool moved = false;
    switch (Event.Info.K.Code) {
      case 0:
        switch (Event.Info.K.ExtCode) {
          case scAltX:  // ends the program
            Event.What = evCommand;
            Event.Info.C = cmQuit;
            break;
          case scUp: y -= Step, moved = true; break;
          case scDown: y += Step, moved = true; break;
          case scLeft: x -= Step, moved = true; break;
          case scRight: x += Step, moved = true; break;
          default: break;
        }
        break;
      case 9:
        Event.What = evCommand;
        Event.Info.C = cmTab;
        break;
      case 13:  // a left click where the mouse is
        Event.What = evLeftUp;
        break;
      case '+':
        if (Step < 100) Step += 1;
        break;
      case '-':
        if (Step > 1) Step -= 1;
        break;
      default: break;
    }
    if (moved) SetMouseCoo(x, y);  // the driver keeps it within its limits
  }
  // Shift yields evRightDown on each call whose event is no command; fRightPressed then lets its
  // release yield a single evRightUp.
  if (Event.What < evCommand) {
    if (Shift()) {
      Event.What = evRightDown;
      fRightPressed = 1;
    } else if (fRightPressed) {
      Event.What = evRightUp;
      fRightPressed = 0;
    }
  }
}
