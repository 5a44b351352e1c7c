#pragma once
// The content of an icon: one or more pictures of the store, in a ring whose head is the
// picture shown now.
#include "desktop/rect.h"

class Image {
public:
  int NImage = 0;         // number of the picture in AllImages
  Image* Next = nullptr;  // next picture of the same icon

  // Loads (or shares) the picture file `Fn`; sets the extent of `R` from it.
  Image(char* Fn, TRect& R);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  void Draw(TRect R, char Active);
};

class Images {
public:
  int Count = 0;           // pictures in the ring
  Image* First = nullptr;  // the picture shown now

  // The pictures named in `str`, each file name enclosed in double quotes. The ring runs
  // from the last name back to the first.
  Images(char* str, TRect& R);
  ~Images();
  Images(const Images&) = delete;
  Images& operator=(const Images&) = delete;

  void AddImage(char* Fn, TRect& R);
  // A single picture is shifted one pixel down and right while highlighted.
  void Draw(TRect R, char Active);
};
