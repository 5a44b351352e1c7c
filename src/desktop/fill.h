#pragma once
// Filling a rectangle that may lie anywhere, also wholly off the screen.
#include "desktop/rect.h"

// R.Bar(color) when some of R is on the screen; nothing otherwise (the graphics library's
// bar writes past the screen for an area wholly outside it).
void Fill(TRect R, int color);
