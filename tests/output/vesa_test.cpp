#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "output/vesa.h"
#include "platform/machine.h"

namespace {

VideoCard CardWith(std::vector<uint16_t> modes) {
  VideoCard caps;
  caps.Modes.assign(modes.begin(), modes.end());
  return caps;
}

struct ModeCase {
  int Mode;
  int BytesPerScanLine, BytesPerPixel, Rr, Rl, Gr, Gl, Br, Bl;
};

class VesaSetMode : public testing::TestWithParam<ModeCase> {};

TEST_P(VesaSetMode, RecordsThePixelLayoutAndSwitches) {
  const ModeCase& m = GetParam();
  Machine pc;
  VESA V;
  ASSERT_EQ(V.fVESA, 1);
  ASSERT_EQ(V.IsMode(m.Mode), 1);
  ASSERT_EQ(V.SetMode(m.Mode), 0);
  EXPECT_EQ(Card().Mode, m.Mode);
  EXPECT_EQ(V.BytesPerScanLine, m.BytesPerScanLine);
  EXPECT_EQ(V.BytesPerPixel, m.BytesPerPixel);
  EXPECT_EQ(V.Rr, m.Rr);
  EXPECT_EQ(V.Rl, m.Rl);
  EXPECT_EQ(V.Gr, m.Gr);
  EXPECT_EQ(V.Gl, m.Gl);
  EXPECT_EQ(V.Br, m.Br);
  EXPECT_EQ(V.Bl, m.Bl);
}

INSTANTIATE_TEST_SUITE_P(Modes, VesaSetMode,
                         testing::Values(ModeCase{0x110, 1280, 2, 3, 10, 3, 5, 3, 0},
                                         ModeCase{0x111, 1280, 2, 3, 11, 2, 5, 3, 0},
                                         ModeCase{0x112, 1920, 3, 0, 16, 0, 8, 0, 0}),
                         [](const testing::TestParamInfo<ModeCase>& i) {
                           char name[16];
                           snprintf(name, sizeof name, "Mode%X", unsigned(i.param.Mode));
                           return std::string(name);
                         });

TEST(Vesa, Mode111PacksIntoTwoBytes) {
  Machine pc;
  VESA V;
  ASSERT_EQ(V.SetMode(0x111), 0);
  const int x = 300, y = 100, Addr = 1280 * y + 2 * x;
  Card().Memory[Addr + 2] = 0x5A;
  V.PutPixel(x, y, Color(1, 0.5, 0.25));
  EXPECT_EQ(Card().Memory[Addr], 0xE7);
  EXPECT_EQ(Card().Memory[Addr + 1], 0xFB);
  EXPECT_EQ(Card().Memory[Addr + 2], 0x5A) << "no third byte in a 16-bit mode";
  EXPECT_EQ(V.CurrentBank, Addr / 65536);
}

TEST(Vesa, Mode110LeavesTheTopBitClear) {
  Machine pc;
  VESA V;
  ASSERT_EQ(V.SetMode(0x110), 0);
  V.PutPixel(0, 0, Color(1, 1, 1));
  EXPECT_EQ(Card().Memory[0], 0xFF);
  EXPECT_EQ(Card().Memory[1], 0x7F);
}

TEST(Vesa, Mode112PixelAcrossTwoBanks) {
  Machine pc;
  VESA V;
  ASSERT_EQ(V.SetMode(0x112), 0);
  V.PutPixel(85, 34, Color(0.2, 0.6, 1));  // starts at 1920 * 34 + 3 * 85 = 65535
  EXPECT_EQ(Card().Memory[65535], 255);    // blue at FFFFh of bank 0
  EXPECT_EQ(Card().Memory[65536], 153);    // green and red at 0 and 1 of bank 1
  EXPECT_EQ(Card().Memory[65537], 51);
  EXPECT_EQ(V.CurrentBank, 1);
  EXPECT_EQ(Card().Bank, 1);
}

TEST(Vesa, PixelsOffTheScreenAreLeftOut) {
  Machine pc(VideoCard(), std::size_t(64) << 20);  // room for a copy of the video memory
  VESA V;
  ASSERT_EQ(V.SetMode(0x112), 0);
  // Left of and above the screen, right of its last column, below its last row.
  const std::pair<int, int> off[] = {{-1, 0},  {0, -1},      {640, 0},
                                     {0, 480}, {-300, -240}, {700, 720}};
  for (const auto& [x, y] : off) V.PutPixel(x, y, Color(1, 1, 1));
  auto& memory = Card().Memory;
  EXPECT_TRUE(std::all_of(memory.begin(), memory.end(), [](uint8_t b) { return b == 0; }));
  V.PutPixel(639, 479, Color(1, 1, 1));
  EXPECT_EQ(Card().Memory[1920 * 479 + 3 * 639], 255) << "the last pixel is on the screen";
}

// A row put at once leaves the video memory, the card's bank and the driver's bank as the
// same pixels put one by one: rows across a bank's end, rows partly off the screen, rows
// longer than a piece, in each mode.
TEST(Vesa, RowIsItsPixelsOneByOne) {
  struct Case {
    int Mode, X, Y, Count;
  };
  const Case cases[] = {
      {0x112, 0, 34, 200},     // 1920 * 34 + 3 * 85 = 65535: a pixel across two banks
      {0x112, 300, 479, 340},  // the last row, to the last pixel
      {0x111, 100, 51, 200},   // 1280 * 51 + 2 * 128 = 65536: a bank ends between pixels
      {0x110, 0, 0, 640},      // longer than a piece
      {0x112, -20, 10, 60},    // begins left of the screen
      {0x112, 600, 10, 60},    // ends right of it
      {0x111, 0, 480, 20},     // below it
      {0x112, 0, -1, 20},      // above it
  };
  for (const Case& c : cases) {
    std::vector<Color> row;
    for (int i = 0; i < c.Count; i++)
      row.push_back(Color((i % 7) / 6.0, (i % 11) / 10.0, (i % 256) / 255.0));
    const auto put = [&](bool atOnce) {
      Machine pc(VideoCard(), std::size_t(64) << 20);  // room for a copy of the video memory
      VESA V;
      EXPECT_EQ(V.SetMode(c.Mode), 0);
      if (atOnce)
        V.PutRow(c.X, c.Y, row.data(), c.Count);
      else
        for (int i = 0; i < c.Count; i++) V.PutPixel(c.X + i, c.Y, row[i]);
      const auto& memory = Card().Memory;
      return std::make_tuple(std::vector<uint8_t>(memory.data(), memory.data() + memory.size()),
                             Card().Changes, Card().Bank, V.CurrentBank);
    };
    EXPECT_TRUE(put(true) == put(false))
        << "mode " << std::hex << c.Mode << std::dec << " at " << c.X << "," << c.Y;
  }
}

TEST(Vesa, SetBankCallsTheBiosOnlyOnAChange) {
  Machine pc;
  VESA V;
  ASSERT_EQ(V.SetBank(2), 0);
  EXPECT_EQ(Card().Bank, 2);
  Card().Bank = 5;  // moved behind the driver's back: only a BIOS call would move it again
  EXPECT_EQ(V.SetBank(2), 0);
  EXPECT_EQ(Card().Bank, 5);
  EXPECT_EQ(V.SetBank(3), 0);
  EXPECT_EQ(Card().Bank, 3);
  EXPECT_EQ(V.SetBank(64), 1) << "beyond the video memory";
}

TEST(Vesa, FirstSetBankAlwaysReachesTheBios) {
  Machine pc;
  Card().Bank = 7;
  VESA V;
  EXPECT_EQ(V.SetBank(0), 0);
  EXPECT_EQ(Card().Bank, 0);
}

TEST(Vesa, IsModeFollowsTheCardsList) {
  struct Case {
    std::vector<uint16_t> Modes;
    bool InBlock;
    int Mode;
    signed char Expected;
  };
  const Case cases[] = {
      {{0x110, 0x111, 0x112}, false, 0x112, 1},
      {{0x110, 0x111}, false, 0x112, 0},
      {{0x110}, false, 0x110, 1},
      {{0x110}, true, 0x110, 1},
      {{0x111, 0x110}, true, 0x112, 0},
      {{0x101}, false, 0x101, 0},  // listed, but the BIOS cannot describe it
      {{}, false, 0x110, 0},
  };
  for (const Case& c : cases) {
    VideoCard caps = CardWith(c.Modes);
    caps.ModeListInBlock = c.InBlock;
    Machine pc(caps);
    VESA V;
    EXPECT_EQ(V.IsMode(c.Mode), c.Expected) << std::hex << c.Mode << " in block " << c.InBlock;
  }
}

TEST(Vesa, WithoutVbeNothingReachesTheCard) {
  VideoCard caps;
  caps.HasVbe = false;
  Machine pc(caps);
  VESA V;
  EXPECT_EQ(V.Is(), 0);
  EXPECT_EQ(V.fVESA, 0);
  VESAModeInfo VMI;
  EXPECT_EQ(V.GetModeInfo(0x112, VMI), 1);
  EXPECT_EQ(V.SetMode(0x112), 1);
  EXPECT_EQ(V.IsMode(0x112), 0);
  EXPECT_EQ(Card().Mode, 3);
}

TEST(Vesa, GetInfoReportsVersionAndMemory) {
  VideoCard caps;
  caps.VbeVersion = 0x0110;
  caps.MemoryBlocks = 15;
  Machine pc(caps);
  VESA V;
  EXPECT_EQ(V.fVESA, 1);
  VESAInfo VI;
  ASSERT_EQ(V.GetInfo(VI), 0);
  EXPECT_EQ(VI.Version, 0x0110);
  EXPECT_EQ(VI.VideoMemory, 15);
}

TEST(Vesa, ModeTheBiosCannotDescribeKeepsTheLayout) {
  Machine pc(CardWith({0x111}));
  VESA V;
  ASSERT_EQ(V.SetMode(0x111), 0);
  EXPECT_EQ(V.SetMode(0x112), 1);
  EXPECT_EQ(V.BytesPerPixel, 2);
  EXPECT_EQ(Card().Mode, 0x111);
}

TEST(Vesa, StandardModes) {
  Machine pc;
  SetMode(0x12);
  EXPECT_EQ(Card().Mode, 0x12);
  SetTextMode();
  EXPECT_EQ(Card().Mode, 3);
}

}  // namespace
