/*
 * Writes characters at the card's cursor into its text cells, wrapping after column 79 and
 * scrolling once the cursor passes row 24.
 */
#include "platform/textscreen.h"

#include <algorithm>
#include <cstring>

#include "platform/videocard.h"

namespace {
constexpr uint16_t Blank = ' ' | 0x07 << 8;  // light grey on black

void NewLine(VideoCard& c) {
  c.CursorColumn = 0;
  if (++c.CursorRow < 25) return;
  // Source and destination overlap by 23 rows, so this has to be memmove, not memcpy.
  std::memmove(c.Text[0], c.Text[1], sizeof c.Text[0] * 24);
  std::fill(std::begin(c.Text[24]), std::end(c.Text[24]), Blank);
  c.CursorRow = 24;
}
}  // namespace

void VideoCard::TextWrite(const char* cp866) {
  VideoCard& c = *this;
  for (const char* p = cp866; *p; ++p) {
    if (*p == '\n') {
      NewLine(c);
    } else {
      c.Text[c.CursorRow][c.CursorColumn] = uint8_t(*p) | 0x07 << 8;
      if (++c.CursorColumn == 80) NewLine(c);
    }
    ++c.Changes;
  }
}
