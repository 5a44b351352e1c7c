#pragma once
// What the window toolkit's tests share: a machine just switched on with the desktop's
// graphics screen open, working in an empty folder of its own, into which a test writes its
// wins.dat and its pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/headless/headless.h"
#include "support/fatal.h"

class ToolkitTest : public testing::Test {
protected:
  ToolkitTest();
  ~ToolkitTest() override;

  void Write(const std::string& name, const std::string& content);
  // Saves the screen as toolkit/`name`.png in the folder the test was started in.
  void Screenshot(const std::string& name);

  HeadlessHost Host;

private:
  std::filesystem::path Before, Folder;
};

// A picture file of w x h pixels, all of `color`.
std::string Picture(int w, int h, int color);
// The file name of picture `n` of the store.
std::string PictureName(int n);
// The palette index on the screen at (x, y).
int Pixel(int x, int y);
