#pragma once
// Uncompressed 24-bit Targa file written pixel by pixel, top row first.
#include <cstdio>

#include "math/color.h"

class Targa {
public:
  FILE* F;

  // Creates the file and writes the header and, for a non-empty comment, the
  // identification field (the comment and its terminating zero). A file that cannot be
  // created is error 18.
  Targa(const char* FN, int width, int height, const char* comment);
  // The same into a file that is open already; the file stays open and remains the caller's.
  Targa(FILE* file, int width, int height, const char* comment);
  ~Targa();
  Targa(const Targa&) = delete;
  Targa& operator=(const Targa&) = delete;

  // Appends one pixel: blue, green, red, each component times 255 truncated.
  void PutPixel(Color C);

private:
  bool Owned = true;  // the file is closed with the writer

  void WriteHeader(int width, int height, const char* comment);
};
