#pragma once
// The 16-colour screen of the current video card as a plain vector, to compare and keep.
#include <cstdint>
#include <vector>

#include "platform/videocard.h"

inline std::vector<uint8_t> Vga() { return {Card().Vga.begin(), Card().Vga.end()}; }
