#pragma once
// What the frame loop draws on and listens to: the screen, the picture file and the keyboard.
// The tracer names them; whoever runs the loop fills them in.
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
// row.
struct FrameOutput {
  FrameScreen* Screen;
  FramePicture* Picture;
  FrameKeys* Keys;
};

// Threads of a frame loop asked for 0 threads: as many as the cores this process may run on.
int FrameThreadsByDefault();
// Starts in the background the worker threads that frame loops of `threads` threads (0: as
// many as there are cores) use, so that they are there when the first one begins.
void StartFrameThreads(int threads);
// Wakes the worker threads ahead of a frame loop of `threads` threads that begins soon: a
// thread woken from sleep can take milliseconds to run again.
void WakeFrameThreads(int threads);
