/*
 * Shifts letters by fixed distances between their code ranges.
 */
#include "desktop/upcase.h"

signed char UpCase(char c) {
  // Where char is signed, codes from 0x80 up would be negative and miss the Cyrillic ranges.
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x61 && u <= 0x7A) return static_cast<signed char>(u - 0x20);  // a-z
  if (u >= 0xA0 && u <= 0xAF) return static_cast<signed char>(u - 0x20);  // а-п
  if (u >= 0xE0 && u <= 0xEF) return static_cast<signed char>(u - 0x50);  // р-я
  if (u == 0xF1) return static_cast<signed char>(0xF0);                   // ё
  return static_cast<signed char>(u);
}

void UpCase(char* Str) {
  for (; *Str; ++Str) *Str = UpCase(*Str);
}
