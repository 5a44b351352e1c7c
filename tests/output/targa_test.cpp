/*
 * Writes small images through Targa, reads the files back and compares the raw bytes: header,
 * optional identification field, then pixels as blue, green, red. The writer sits in an inner
 * block in these tests so that its destructor finishes the file before it is read. A last test
 * covers a path that cannot be created.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "output/targa.h"
#include "platform/machine.h"
#include "support/fatal.h"

namespace {

std::vector<uint8_t> Bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // The stream buffer iterators deliver raw bytes without skipping whitespace. A file that cannot
  // be opened yields an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TargaTest : public testing::Test {
protected:
  // The process id keeps test programs that run at the same time from sharing a file.
  std::filesystem::path File =
      std::filesystem::temp_directory_path() / ("targa_test_" + std::to_string(getpid()) + ".tga");
  void TearDown() override { std::filesystem::remove(File); }
};

TEST_F(TargaTest, TwoPixelsAfterHeaderAndIdentification) {
  {
    Targa T(File.c_str(), 2, 1, "ZUV");
    const Color row[] = {Color(1, 0, 0), Color(0, 0.5, 1)};
    T.PutRow(row, 2);
  }
  // The first byte, 4, is the length of the identification field: three letters and the closing
  // zero. Width and height follow as 16-bit little-endian numbers, then 24 bits per pixel.
  const std::vector<uint8_t> expected = {4,    0,    2,    0,    0,    0,   0, 0,  0,
                                         0,    0,    0,    2,    0,    1,   0, 24, 0x20,  // header
                                         'Z',  'U',  'V',  0,                  // identification
                                         0x00, 0x00, 0xFF, 0xFF, 0x7F, 0x00};  // blue, green, red
  EXPECT_EQ(Bytes(File), expected);
}

TEST_F(TargaTest, EmptyCommentLeavesOutTheIdentificationField) {
  {
    Targa T(File.c_str(), 640, -1, "");
    const Color pixel(0.1, 0.3, 0.7);
    T.PutRow(&pixel, 1);
  }
  const std::vector<uint8_t> bytes = Bytes(File);
  // 18 header bytes and one pixel. The declared width is 640, but the file holds only the pixels
  // that were put, without padding.
  ASSERT_EQ(bytes.size(), 21u);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[12], 0x80);  // 640 little-endian
  EXPECT_EQ(bytes[13], 0x02);
  EXPECT_EQ(bytes[14], 0xFF);  // the height as passed, 16-bit signed
  EXPECT_EQ(bytes[15], 0xFF);
  EXPECT_EQ(bytes[18], 178);  // 178.5 truncated
  EXPECT_EQ(bytes[19], 76);
  EXPECT_EQ(bytes[20], 25);
}

TEST_F(TargaTest, ComponentsAreTruncatedNotRounded) {
  struct Case {
    double Component;
    uint8_t Byte;
  };
  // The value just below 1 gives 254.99... and so 254: only a full 1.0 reaches 255. In the same
  // way 0.5 gives 127.5 and is stored as 127.
  const Case cases[] = {{1.0, 255},     {std::nextafter(1.0, 0.0), 254},
                        {0.5, 127},     {0.999 / 255, 0},
                        {1.0 / 255, 1}, {0, 0}};
  for (const Case& c : cases) {
    {
      Targa T(File.c_str(), 1, 1, "");
      const Color pixel(c.Component, c.Component, c.Component);
      T.PutRow(&pixel, 1);
    }
    const std::vector<uint8_t> bytes = Bytes(File);
    // The size also shows that each new Targa replaces the file left by the previous case.
    ASSERT_EQ(bytes.size(), 21u);
    EXPECT_EQ(bytes[18], c.Byte) << c.Component;
  }
}

// A row longer than the writer converts at a time: every pixel in its place, in order, the
// rows one after the other.
TEST_F(TargaTest, LongRowsKeepEveryPixelInOrder) {
  // 773 pixels: three full groups of 256 and a remainder of 5, so both complete and partial pieces
  // are converted.
  constexpr int Width = 3 * 256 + 5, Rows = 2;
  // Component k + 0.5 of 255 is stored as k.
  auto component = [](int k) { return (k % 256 + 0.5) / 255; };
  std::vector<Color> pixels;
  // Each channel follows its own sequence, so swapped channels or shifted pixels show up. Pixel
  // 300 has red 100, green 2100 % 256 = 52 and blue 44.
  for (int i = 0; i < Width * Rows; i++)
    pixels.push_back(Color(component(i / 3), component(i * 7), component(i)));
  {
    Targa T(File.c_str(), Width, Rows, "");
    for (int y = 0; y < Rows; y++) T.PutRow(pixels.data() + y * Width, Width);
  }
  const std::vector<uint8_t> bytes = Bytes(File);
  ASSERT_EQ(bytes.size(), 18u + 3 * Width * Rows);
  for (int i = 0; i < Width * Rows; i++) {
    ASSERT_EQ(bytes[18 + 3 * i], i % 256) << "blue of pixel " << i;
    ASSERT_EQ(bytes[18 + 3 * i + 1], i * 7 % 256) << "green of pixel " << i;
    ASSERT_EQ(bytes[18 + 3 * i + 2], i / 3 % 256) << "red of pixel " << i;
  }
}

TEST(TargaDeath, FileThatCannotBeCreatedIsError18) {
  // Opening a file does not create missing folders, so the constructor fails before a row is put.
  // The message must carry the path.
  EXPECT_FATAL(
      {
        Machine pc;
        Targa T("/nonexistent-folder/pict0000.tga", 200, 480, "ZUV");
      },
      18, "Не могу создать файл '/nonexistent-folder/pict0000.tga'");
}

}  // namespace
