#pragma once
// Uncompressed 24-bit Targa file written row by row, top row first.
#include <cstdio>

#include "math/color.h"
#include "platform/screenimage.h"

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

  // Appends `count` pixels, each as blue, green, red, each component times 255 truncated, in a
  // few writes.
  void PutRow(const Color* pixels, int count);

private:
  bool Owned = true;  // the file is closed with the writer

  void WriteHeader(int width, int height, const char* comment);
};

// Reads back a picture made by the writer from the start of F, its rows from the top down.
// False for a file that is not whole.
bool ReadTarga(FILE* F, RgbImage& image);
