#include "desktop/keyflags.h"

#include "platform/keyboard.h"

signed char Alt() { return (BiosKeyFlags() & kAlt) != 0; }

signed char Shift() { return (BiosKeyFlags() & (kShiftRight | kShiftLeft)) != 0; }

signed char ScrollLock() { return (BiosKeyFlags() & kScrollLock) != 0; }
