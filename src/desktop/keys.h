#pragma once
// Hot keys and the keyboard mouse: registered keys become commands, the arrow keys move the
// mouse cursor, Enter clicks, a held Shift key stands in for the right button.
#include <cstdint>

#include "desktop/event.h"

struct THotKey {
  TKey K;
  uint16_t Com = 0;  // the command issued for K
  THotKey* Next = nullptr;

  THotKey() = default;
  THotKey(unsigned com, char code, char extcode)
      : K(code, extcode), Com(static_cast<uint16_t>(com)) {}
  // A key event for K becomes the command Com.
  void HandleEvent(TEvent& Event);
};

struct TKeys {
  THotKey* First = nullptr;       // owns the entries; the one added last comes first
  int Step = 5;                   // pixels per arrow-key step of the mouse cursor
  signed char fRightPressed = 0;  // 1 while Shift stands in for a held right button

  TKeys() = default;
  TKeys(const TKeys&) = delete;
  TKeys& operator=(const TKeys&) = delete;
  ~TKeys();
  void Add(unsigned command, char code, char extcode);
  void HandleEvent(TEvent& Event);
};
