#pragma once
// The mouse as the desktop reaches it: the resident driver on interrupt 33h.
#include "desktop/rect.h"

// 1 if a mouse driver is installed (this also resets it: hidden, centred, defaults), else 0.
int IsMouse();
// Show and hide nest: every hide needs one show before the cursor is visible again.
void ShowMouse();
void HideMouse();
// Position in pixels; MouseKey bit 0 left button down, bit 1 right button down.
void GetMouseCoo(int& x, int& y, int& MouseKey);
void GetMouseCoo(PointXY& P, int& MouseKey);
// Hides the cursor, moves it (the driver keeps it within its limits) and shows it again.
void SetMouseCoo(int x, int y);
void SetMouseCoo(PointXY P);
// Limits the cursor to the columns X1 ... X2 and the rows Y1 ... Y2.
void SetMouseWindow(int X1, int Y1, int X2, int Y2);
void SetMousePage(int Page);
int GetMousePage();
