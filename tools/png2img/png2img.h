#pragma once
// An icon file of the desktop from a PNG picture: every pixel becomes the nearest colour of
// the 16-colour palette, in the image format that the graphics library's putimage draws.
#include <cstdint>
#include <string>

// The palette index nearest to the colour 0xRRGGBB (the lower index on a tie).
int NearestColor(uint32_t rgb);

// The icon file of a picture of `width` x `height` pixels, given as red, green, blue bytes
// row by row from the top.
std::string IconFile(int width, int height, const uint8_t* rgb);

// Converts the PNG file `in` into the icon file `out`. False, with the reason in `why` and
// no file written, when `in` is no regular file or cannot be read as a PNG, when its icon
// file would be larger than an icon file may be, or when `out` cannot be written; what stood
// at `out` then stays as it was. Only a regular file at `out` that the user may write is
// replaced, and only as a whole; no icon goes among the devices of /dev.
bool ConvertPng(const std::string& in, const std::string& out, std::string& why);
