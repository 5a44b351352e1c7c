#pragma once
// What the frame loop draws on and listens to: the screen, the picture file and the keyboard.
// The tracer names them; whoever runs the loop fills them in.
#include <cstddef>
#include <cstdint>

#include "math/color.h"

// The screen, a row at a time.
class FrameScreen {
public:
  virtual ~FrameScreen() = default;
  // Draws `count` pixels of row y from column x on.
  virtual void PutRow(int x, int y, const Color* pixels, int count) = 0;
};

// The picture file, its rows in file order from the top.
class FramePicture {
public:
  virtual ~FramePicture() = default;
  // Appends one row of `count` pixels, from the left.
  virtual void PutRow(const Color* pixels, int count) = 0;
};

// The keyboard's test for a waiting key; the key stays for the caller.
class FrameKeys {
public:
  virtual ~FrameKeys() = default;
  virtual bool KeyWaiting() = 0;
};

// The three together: every pixel of a row goes to Screen, then the row to Picture; Keys is
// asked after each row. Room: the bytes that the rows traced ahead on many threads may take of the
// memory.
struct FrameOutput {
  FrameScreen* Screen;
  FramePicture* Picture;
  FrameKeys* Keys;
  std::size_t Room = SIZE_MAX;
};
