#pragma once
// Writing a picture as a PNG file (8-bit RGB).
#include <cstdio>
#include <string>

#include "platform/screenimage.h"

// False, with the reason in `why`, when the file cannot be written.
bool WritePng(const std::string& path, const RgbImage& image, std::string& why);
// The same into a file open for writing, which stays open; false when writing failed.
bool WritePng(FILE* file, const RgbImage& image);
