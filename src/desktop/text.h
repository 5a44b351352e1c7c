#pragma once
// The content of a text item: a label, or the caption of a text button.
#include "desktop/rect.h"

class TText {
public:
  char* Text = nullptr;  // owned
  int Font = 0;          // the graphics library's text style: always the 8x8 font,
  int Direction = 0;     // horizontal,
  int CharSize = 0;      // at its own size

  // The text runs from the first character of `str` that is no comma, blank or double
  // quote up to the next double quote or the end.
  explicit TText(char* str);
  ~TText();
  TText(const TText&) = delete;
  TText& operator=(const TText&) = delete;

  // Light grey, the text centred in black; highlighted, one pixel up and left.
  void Draw(TRect R, char Active);
};
