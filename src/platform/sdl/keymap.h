#pragma once
// What the keys and the typed text of the window become for the program: DOS key codes,
// code page 866, and the few keys that the window itself handles.
#include <SDL.h>

#include <cstdint>
#include <string>

struct KeyAction {
  enum Kind {
    None,        // nothing for the program (typed characters come as text)
    Key,         // an ordinary key, Code
    Extended,    // 0 and the scan code Code
    Break,       // Ctrl-C or Ctrl-Break: the break hook
    FullScreen,  // Alt+Enter: the window toggles full screen
  };
  Kind What = None;
  uint8_t Code = 0;
};

// A key going down. Only the left Alt key makes Alt hot keys: the right one is AltGr on
// many layouts and types characters. Alt keys go by the key's position, like PC scan codes.
// The keypad with NumLock off gives the grey keys' codes (arrows, Home, End, PgUp, PgDn,
// Insert, Delete); with NumLock on its digits and point come as text.
KeyAction MapKey(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod);
// Typed text (UTF-8) in code page 866, one key per character; control characters dropped.
std::string MapText(const char* utf8);
// The BIOS flag byte for the modifier state: Shift right/left, Ctrl, left Alt, Scroll Lock.
uint8_t KeyFlags(uint16_t mod);
