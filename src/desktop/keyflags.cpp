/*
 * Reduces the two Shift bits of the keyboard flags to 1 or 0.
 */
#include "desktop/keyflags.h"

#include "platform/keyboard.h"

signed char Shift() { return (BiosKeyFlags() & (kShiftRight | kShiftLeft)) != 0; }
