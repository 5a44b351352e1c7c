#pragma once
// The desktop's input record: one key stroke, and the event that a pass of the main loop
// builds from the keyboard and the mouse.
#include <cstdint>

#include "desktop/rect.h"

struct TKey {
  signed char Code = 0;     // the first byte from the console; 0 for an extended key
  signed char ExtCode = 0;  // the scan code of an extended key (the sc... names below)

  TKey() = default;
  TKey(char code, char extcode) : Code(code), ExtCode(extcode) {}
  // Called on the event's key with a hot key's: an ordinary key matches on Code alone,
  // an extended key on ExtCode. No case folding.
  signed char operator==(TKey Key) const;
};

// Kinds of event, in the order in which they may replace each other.
enum : signed char {
  evNothing = 0,
  evKey = 1,
  evMouseMove = 2,
  evLeftDown = 3,
  evLeftUp = 4,
  evRightDown = 5,
  evRightUp = 6,
  evCommand = 7,
};

// Scan codes of the extended keys that the desktop acts on.
enum : signed char {
  scAltX = 45,
  scHome = 71,
  scUp = 72,
  scLeft = 75,
  scRight = 77,
  scEnd = 79,
  scDown = 80,
  scDelete = 83,
};

// The commands that the desktop itself sends; the other numbers are the application's.
enum : uint16_t {
  cmQuit = 65535,  // end the program: Alt-X, and the application's Esc and exit button
  cmTab = 65534,   // the Tab key, which no window answers
};

struct TEvent {
  signed char What = evNothing;
  struct {
    TKey K;          // the key (kind 1)
    PointXY P;       // the mouse position of the pass
    uint16_t C = 0;  // the command number (kind 7)
  } Info;

  // What = 0 only; Info keeps its values.
  void Clear() { What = evNothing; }
};
