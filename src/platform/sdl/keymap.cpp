/*
 * Translates SDL key presses and typed text into codes for the emulated keyboard. MapKey tries its
 * cases in order, from the window's own keys down to the Alt combinations, and the first match
 * wins. A press that matches nothing yields None, and its character, if it has one, arrives
 * separately through MapText. The SDL host drops the text that follows an extended, break or
 * full-screen key, so that such a press does not count twice.
 */
#include "platform/sdl/keymap.h"

#include "platform/codepage.h"
#include "platform/keyboard.h"

namespace {

// The PC scan codes of the letter and digit keys, which Alt combinations deliver.
uint8_t AltScanCode(SDL_Scancode s) {
  static const uint8_t letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return letters[s - SDL_SCANCODE_A];
  // SDL orders the digit keys 1 to 9 and then 0, so 1 gives 120 and 0 gives 129.
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return uint8_t(120 + (s - SDL_SCANCODE_1));
  return 0;
}

uint8_t ExtendedScanCode(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_UP: return 72;
    case SDLK_DOWN: return 80;
    case SDLK_LEFT: return 75;
    case SDLK_RIGHT: return 77;
    case SDLK_HOME: return 71;
    case SDLK_END: return 79;
    case SDLK_PAGEUP: return 73;
    case SDLK_PAGEDOWN: return 81;
    case SDLK_INSERT: return 82;
    case SDLK_DELETE: return 83;
    case SDLK_F11: return 133;
    case SDLK_F12: return 134;
    default:
      // F1 to F10 run from 59 to 68; F11 and F12 do not continue that run and have their own cases
      // above. A result of 0 tells MapKey to go on looking.
      if (sym >= SDLK_F1 && sym <= SDLK_F10) return uint8_t(59 + (sym - SDLK_F1));
      return 0;
  }
}

// The grey keys that the keypad stands for with NumLock off.
uint8_t KeypadScanCode(SDL_Scancode s) {
  switch (s) {
    case SDL_SCANCODE_KP_8: return 72;       // up
    case SDL_SCANCODE_KP_2: return 80;       // down
    case SDL_SCANCODE_KP_4: return 75;       // left
    case SDL_SCANCODE_KP_6: return 77;       // right
    case SDL_SCANCODE_KP_7: return 71;       // Home
    case SDL_SCANCODE_KP_1: return 79;       // End
    case SDL_SCANCODE_KP_9: return 73;       // PgUp
    case SDL_SCANCODE_KP_3: return 81;       // PgDn
    case SDL_SCANCODE_KP_0: return 82;       // Insert
    case SDL_SCANCODE_KP_PERIOD: return 83;  // Delete
    default: return 0;
  }
}

}  // namespace

KeyAction MapKey(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod) {
  const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
  // Tested before plain Enter, which would otherwise send 13 to the program. Either Alt key counts
  // here.
  if (enter && (mod & KMOD_ALT)) return {KeyAction::FullScreen, 0};
  if (mod & KMOD_CTRL) {
    if (scancode == SDL_SCANCODE_C || scancode == SDL_SCANCODE_PAUSE) return {KeyAction::Break, 0};
  }
  if (enter) return {KeyAction::Key, 13};
  switch (sym) {
    case SDLK_ESCAPE: return {KeyAction::Key, 27};
    case SDLK_TAB: return {KeyAction::Key, 9};
    case SDLK_BACKSPACE: return {KeyAction::Key, 8};
    default: break;
  }
  // Modifiers are not looked at, so Shift+F1 gives the same 59 as F1; the program can tell them
  // apart only by the flags.
  if (uint8_t scan = ExtendedScanCode(sym)) return {KeyAction::Extended, scan};
  // With NumLock on the keypad types its digits and point, which come as text.
  if (!(mod & KMOD_NUM)) {
    if (uint8_t scan = KeypadScanCode(scancode)) return {KeyAction::Extended, scan};
  }
  if (mod & KMOD_LALT) {
    if (uint8_t scan = AltScanCode(scancode)) return {KeyAction::Extended, scan};
  }
  return {};
}

std::string MapText(const char* utf8) {
  std::string keys;
  for (char c : Utf8ToCp866(utf8))
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) keys += c;
  return keys;
}

uint8_t KeyFlags(uint16_t mod) {
  uint8_t flags = 0;
  if (mod & KMOD_RSHIFT) flags |= kShiftRight;
  if (mod & KMOD_LSHIFT) flags |= kShiftLeft;
  if (mod & KMOD_CTRL) flags |= kCtrl;
  if (mod & KMOD_LALT) flags |= kAlt;
  if (mod & KMOD_SCROLL) flags |= kScrollLock;
  return flags;
}
