#pragma once
// The BIOS keyboard flag that the desktop reads: 1 or 0.
signed char Shift();  // the right or the left Shift key is down
