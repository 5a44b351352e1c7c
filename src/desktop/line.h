#pragma once
// The content of a separator line.
#include "desktop/rect.h"

class TLine {
public:
  // A dark grey line from the corner of `R` to its opposite corner with a white one beside
  // it (below a level line, else to the right): it looks engraved.
  void Draw(TRect R, char Active);
};
