#pragma once
// The BIOS keyboard flags: 1 or 0.
signed char Alt();         // an Alt key is down
signed char Shift();       // the right or the left Shift key is down
signed char ScrollLock();  // Scroll Lock is switched on
