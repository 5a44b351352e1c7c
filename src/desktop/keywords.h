#pragma once
// The keywords of the window description file.

// In the order its reader matches them; error 9 lists them as the valid ones.
extern const char* const WC[9];
