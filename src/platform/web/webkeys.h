#pragma once
// What a key going down in the page becomes for the program: DOS key codes, typed text in
// code page 866, or the break key. The browser names a key twice: `key` is what it types or
// does under the current layout ("ф", "Enter", "ArrowUp"), `code` where it lies ("KeyA").
#include <cstdint>
#include <string>
#include <string_view>

struct WebKeyAction {
  enum Kind {
    None,      // nothing for the program: the browser keeps the key
    Key,       // an ordinary key, Code
    Extended,  // 0 and the scan code Code
    Text,      // typed characters, Typed (code page 866, one key each)
    Break,     // Ctrl-C or Ctrl-Break: the break hook
  };
  Kind What = None;
  uint8_t Code = 0;
  std::string Typed;
};

// Only the left Alt key makes Alt hot keys (the right one is AltGr on many layouts); they go
// by the key's place, like PC scan codes. Other Ctrl and Meta combinations stay the browser's.
WebKeyAction MapWebKey(std::string_view key, std::string_view code, bool ctrl, bool leftAlt,
                       bool meta);
