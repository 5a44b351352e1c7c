#pragma once
// What the frame loop draws on and listens to: the screen, the picture file and the keyboard.
// The tracer names them; whoever runs the loop fills them in.
#include <cstddef>
#include <cstdint>

#include "math/color.h"

// The screen, one pixel at a time.
class FrameScreen {
public:
  virtual ~FrameScreen() = default;
  virtual void PutPixel(int x, int y, Color C) = 0;
};

// The picture file, its pixels in file order: rows from the top, each from the left.
class FramePicture {
public:
  virtual ~FramePicture() = default;
  virtual void PutPixel(Color C) = 0;
};

// The keyboard's test for a waiting key; the key stays for the caller.
class FrameKeys {
public:
  virtual ~FrameKeys() = default;
  virtual bool KeyWaiting() = 0;
};

// The three together: every pixel goes to Screen, then to Picture; Keys is asked after each
// row. Room: the bytes that the rows traced ahead on many threads may take of the memory.
struct FrameOutput {
  FrameScreen* Screen;
  FramePicture* Picture;
  FrameKeys* Keys;
  std::size_t Room = SIZE_MAX;
};
