/*
 * Keeps a private copy of a quoted label and draws it centred. The constructor consumes the label
 * from str, leaving the rest there.
 */
#include "desktop/text.h"

#include <cstring>
#include <string>

#include "desktop/words.h"
#include "platform/graphics.h"

TText::TText(char* str) {
  DelChar(str, ", \"");
  std::string word = ReadWord(str, "\"");
  Text = new char[word.size() + 1];
  std::strcpy(Text, word.c_str());
}

TText::~TText() { delete[] Text; }

void TText::Draw(TRect R, char Active) {
  settextstyle(Font, 0, CharSize);
  R.Bar(7);
  setcolor(0);
  (R + PointXY(-Active, -Active)).OutText(Text);
}
