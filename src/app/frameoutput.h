#pragma once
// The frame loop's screen, picture file and keyboard in a rendering run: the VESA driver, the
// Targa writer and the console's test for a waiting key.
#include "output/targa.h"
#include "output/vesa.h"
#include "platform/keyboard.h"
#include "trace/frame.h"

class VesaScreen : public FrameScreen {
public:
  explicit VesaScreen(VESA& v) : V(v) {}
  void PutRow(int x, int y, const Color* pixels, int count) override {
    V.PutRow(x, y, pixels, count);
  }

private:
  VESA& V;
};

class TargaPicture : public FramePicture {
public:
  explicit TargaPicture(Targa& tga) : TGA(tga) {}
  void PutRow(const Color* pixels, int count) override { TGA.PutRow(pixels, count); }

private:
  Targa& TGA;
};

class ConsoleKeys : public FrameKeys {
public:
  bool KeyWaiting() override { return kbhit() != 0; }
};
