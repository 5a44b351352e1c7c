/*
 * Turns a browser key press into one action by trying rules in order: break, the four control
 * keys, extended keys, Alt combinations, then typed text. The order matters: the first three rules
 * apply whatever else is held, while the last two are reached only without Ctrl and Meta. The
 * helpers return 0 for no match, which lets the next rule try.
 */
#include "platform/web/webkeys.h"

#include <utility>

#include "platform/codepage.h"

namespace {

// The PC scan codes of the letter and digit keys, which Alt combinations deliver.
uint8_t AltScanCode(std::string_view code) {
  static const uint8_t letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return letters[code[3] - 'A'];
  // "1" to "9" give 120 to 128; "0" follows "9" with 129, so it needs its own case.
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return code[5] == '0' ? 129 : uint8_t(120 + (code[5] - '1'));
  return 0;
}

// The grey keys, the keypad's with NumLock off among them, and the function keys.
uint8_t ExtendedScanCode(std::string_view key) {
  static const std::pair<std::string_view, uint8_t> keys[] = {
      {"ArrowUp", 72}, {"ArrowDown", 80}, {"ArrowLeft", 75}, {"ArrowRight", 77},
      {"Home", 71},    {"End", 79},       {"PageUp", 73},    {"PageDown", 81},
      {"Insert", 82},  {"Delete", 83},    {"F11", 133},      {"F12", 134}};
  for (const auto& [name, scan] : keys)
    if (key == name) return scan;
  // "F1" gives 59 and "F10" gives 1 * 10 + 0 = 10, hence 68. F11 and F12 do not continue this run
  // and come from the table.
  if (key.size() >= 2 && key[0] == 'F' && key.size() <= 3) {
    const int n = key.size() == 2 ? key[1] - '0' : (key[1] - '0') * 10 + (key[2] - '0');
    if (key[1] != '0' && n >= 1 && n <= 10) return uint8_t(59 + n - 1);
  }
  return 0;
}

// Whether `key` names one character rather than a key ("ф", "1", " ", not "Enter").
bool OneCharacter(std::string_view key) {
  if (key.empty()) return false;
  const auto lead = static_cast<unsigned char>(key[0]);
  // The UTF-8 lead byte tells the length: "ф" starts with 0xD1 and has two bytes, a match, while
  // "Enter" starts with an ASCII byte but has five.
  const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  return key.size() == length;
}

WebKeyAction Act(WebKeyAction::Kind what, uint8_t code = 0) {
  WebKeyAction a;
  a.What = what;
  a.Code = code;
  return a;
}

}  // namespace

WebKeyAction MapWebKey(std::string_view key, std::string_view code, bool ctrl, bool leftAlt,
                       bool meta) {
  if (ctrl && (code == "KeyC" || key == "Pause" || key == "Cancel"))
    return Act(WebKeyAction::Break);
  if (key == "Enter") return Act(WebKeyAction::Key, 13);
  if (key == "Escape") return Act(WebKeyAction::Key, 27);
  if (key == "Tab") return Act(WebKeyAction::Key, 9);
  if (key == "Backspace") return Act(WebKeyAction::Key, 8);
  if (uint8_t scan = ExtendedScanCode(key)) return Act(WebKeyAction::Extended, scan);
  if (ctrl || meta) return {};
  if (leftAlt) {
    if (uint8_t scan = AltScanCode(code)) return Act(WebKeyAction::Extended, scan);
    return {};
  }
  if (!OneCharacter(key)) return {};
  WebKeyAction typed = Act(WebKeyAction::Text);
  for (char c : Utf8ToCp866(key))
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) typed.Typed += c;
  // With every character filtered out, None leaves the key to the browser.
  if (typed.Typed.empty()) return {};
  return typed;
}
