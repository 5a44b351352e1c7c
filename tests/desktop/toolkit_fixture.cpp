/*
 * Puts a test into an empty temporary folder with the VGA screen open, undoes both afterwards, and
 * gives the helpers that make picture files and read back stored names and pixels.
 */
#include "toolkit_fixture.h"

#include <cstdlib>
#include <fstream>

#include "desktop/allimages.h"
#include "platform/graphics.h"

ToolkitTest::ToolkitTest() : Before(std::filesystem::current_path()) {
  std::string dir = (std::filesystem::temp_directory_path() / "bokal-tk-XXXXXX").string();
  if (!mkdtemp(dir.data())) std::abort();
  Folder = dir;
  std::filesystem::current_path(Folder);
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
}

ToolkitTest::~ToolkitTest() {
  // The store outlives a test, so it is emptied here for the next one.
  AllImages::Done();
  closegraph();
  std::filesystem::current_path(Before);
  std::filesystem::remove_all(Folder);
}

void ToolkitTest::Write(const std::string& name, const std::string& content) {
  std::ofstream(name, std::ios::binary) << content;
}

std::string Picture(int w, int h, int color) {
  std::string s;
  s += static_cast<char>((w - 1) & 0xFF);
  s += static_cast<char>((w - 1) >> 8);
  s += static_cast<char>((h - 1) & 0xFF);
  s += static_cast<char>((h - 1) >> 8);
  // Two pixels to a byte, rows rounded up to whole bytes: 3 x 2 pixels take 4 bytes.
  s += std::string(static_cast<size_t>((w + 1) / 2) * h, static_cast<char>(color << 4 | color));
  return s;
}

std::string PictureName(int n) {
  for (AI_Item* a = AllImages::First; a; a = a->Next)
    if (a->Number == n) return a->Name;
  return "";
}

int Pixel(int x, int y) { return static_cast<int>(getpixel(x, y)); }

void ToolkitTest::Screenshot(const std::string& name) {
  // Based on Before, as the current folder is deleted with the test.
  std::filesystem::path folder = Before / "toolkit";
  std::filesystem::create_directories(folder);
  std::string why;
  EXPECT_TRUE(Host.SavePng((folder / (name + ".png")).string(), why)) << why;
}
