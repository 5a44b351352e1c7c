#include "png2img.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/headless/png.h"
#include "platform/screenimage.h"

namespace {

std::string Read(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class Png2ImgTest : public testing::Test {
protected:
  Png2ImgTest() {
    std::string dir = (std::filesystem::temp_directory_path() / "bokal-png2img-XXXXXX").string();
    if (!mkdtemp(dir.data())) std::abort();
    Folder = dir;
  }
  ~Png2ImgTest() override { std::filesystem::remove_all(Folder); }

  // A PNG file of w x h pixels whose colour at (x, y) is color(x, y).
  template <class F>
  std::string Png(const std::string& name, int w, int h, F color) {
    RgbImage image;
    image.Width = w;
    image.Height = h;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int shift : {16, 8, 0}) image.Pixels.push_back(color(x, y) >> shift & 0xFF);
    std::string path = (Folder / name).string(), why;
    EXPECT_TRUE(WritePng(path, image, why)) << why;
    return path;
  }

  std::filesystem::path Folder;
};

TEST(NearestColor, TakesTheClosestPaletteEntry) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(NearestColor(Palette16[i]), i);
  EXPECT_EQ(NearestColor(0x100000), 0);
  EXPECT_EQ(NearestColor(0xFE0101), 4) << "red";
  EXPECT_EQ(NearestColor(0xFF6060), 12) << "light red";
  EXPECT_EQ(NearestColor(0xA0A8A0), 7);
  EXPECT_EQ(NearestColor(0x606060), 8);
}

TEST(IconFile, PacksTwoPixelsABytePerRow) {
  // The colours 1 2 3 in the top row and 4 5 6 below.
  std::string rgb;
  for (int i : {1, 2, 3, 4, 5, 6})
    for (int shift : {16, 8, 0}) rgb += static_cast<char>(Palette16[i] >> shift & 0xFF);
  EXPECT_EQ(IconFile(3, 2, reinterpret_cast<const uint8_t*>(rgb.data())),
            std::string("\x02\x00\x01\x00\x12\x30\x45\x60", 8));
}

TEST_F(Png2ImgTest, TheIconDrawsThePictureInThePalette) {
  auto color = [](int x, int y) { return Palette16[(x + 3 * y) % 16]; };
  std::string png = Png("in.png", 37, 21, color), out = (Folder / "OUT.IMG").string(), why;
  ASSERT_TRUE(ConvertPng(png, out, why)) << why;
  std::string icon = Read(out);
  ASSERT_EQ(icon.size(), 4u + 19 * 21);
  EXPECT_EQ(icon.substr(0, 4), std::string("\x24\x00\x14\x00", 4));

  HeadlessHost host;
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  putimage(100, 50, icon.data(), icon.size(), COPY_PUT);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 37; ++x)
      ASSERT_EQ(getpixel(100 + x, 50 + y), static_cast<unsigned>((x + 3 * y) % 16)) << x << "," << y;
  closegraph();
}

TEST_F(Png2ImgTest, APictureTooLargeForAnIconFileIsRefused) {
  struct {
    int W, H;
    bool Fits;
  } cases[] = {{362, 362, true}, {363, 363, false}, {65536, 1, true}, {65537, 1, false}};
  for (const auto& c : cases) {
    std::string png = Png("big.png", c.W, c.H, [](int, int) { return 0xFFFFFFu; });
    std::filesystem::path out = Folder / "BIG.IMG";
    std::filesystem::remove(out);
    std::string why;
    EXPECT_EQ(ConvertPng(png, out.string(), why), c.Fits) << c.W << " x " << c.H;
    EXPECT_EQ(std::filesystem::exists(out), c.Fits) << c.W << " x " << c.H;
    if (!c.Fits) {
      EXPECT_NE(why.find("big.png"), std::string::npos) << why;
    }
  }
}

TEST_F(Png2ImgTest, AFileThatIsNoPngIsRefused) {
  std::ofstream(Folder / "not.png") << "plain text";
  std::filesystem::path out = Folder / "OUT.IMG";
  std::string why;
  EXPECT_FALSE(ConvertPng((Folder / "not.png").string(), out.string(), why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_FALSE(ConvertPng((Folder / "missing.png").string(), out.string(), why));
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
