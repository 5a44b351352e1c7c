/*
 * Calls the video BIOS through int10 and checks the status in AX, the blocks it fills and the
 * state of the card behind Card(). Each test builds its Machine before the first call, with the
 * default card or with a VideoCard whose capabilities it has changed. The VBE helpers load the
 * registers and return AX, where 0x004F means success, and little-endian fields are then picked
 * out of the block by offset. Bank switching is checked from both sides: through pokeb and peekb
 * at segment 0xA000, and directly in Card().Memory.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/bios.h"
#include "platform/machine.h"

namespace {

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// The cast comes before the shift because a uint16_t is promoted to a signed int: a high half of
// 0x8000 or more would otherwise be shifted into the sign bit.
uint32_t Get32(const uint8_t* p) { return Get16(p) | uint32_t(Get16(p + 2)) << 16; }

uint16_t ControllerInfo(uint8_t* block) {
  // The signature on entry asks for the 512-byte VBE 2.0 answer, so the caller's block needs that
  // much room. A call that succeeds replaces it with "VESA".
  std::memcpy(block, "VBE2", 4);
  REGS r;
  r.ax = 0x4F00;
  r.esdi = block;
  int10(r);
  return r.ax;
}

uint16_t ModeInfo(uint16_t mode, uint8_t* block) {
  REGS r;
  r.ax = 0x4F01;
  r.cx = mode;
  r.esdi = block;
  int10(r);
  return r.ax;
}

uint16_t Vbe(uint16_t function, uint16_t bx, uint16_t dx = 0) {
  REGS r;
  r.ax = function;
  r.bx = bx;
  r.dx = dx;
  int10(r);
  return r.ax;
}

void BiosMode(uint8_t mode) {
  REGS r;
  r.ax = mode;
  int10(r);
}

// Follows the far pointer at offset 14 of a filled controller block. A null pointer gives an empty
// list; otherwise the 0xFFFF at the end is all that stops the loop.
std::vector<uint16_t> ModeList(const uint8_t* block) {
  auto* p = static_cast<const uint8_t*>(RealPointer(Get32(block + 14)));
  std::vector<uint16_t> modes;
  if (!p) return modes;
  for (; Get16(p) != 0xFFFF; p += 2) modes.push_back(Get16(p));
  return modes;
}

TEST(Vbe, ControllerInfoAnswersVesaWithVersionMemoryAndModes) {
  Machine pc;
  uint8_t block[512];
  // The 0xAA filling tells bytes that the call wrote, even zeros, from bytes it left alone.
  std::memset(block, 0xAA, sizeof block);
  ASSERT_EQ(ControllerInfo(block), 0x004F);
  EXPECT_EQ(std::memcmp(block, "VESA", 4), 0);
  EXPECT_EQ(Get16(block + 4), 0x0200);
  EXPECT_EQ(Get16(block + 18), 64);
  EXPECT_EQ(ModeList(block), (std::vector<uint16_t>{0x110, 0x111, 0x112}));
  auto* oem = static_cast<const char*>(RealPointer(Get32(block + 6)));
  ASSERT_NE(oem, nullptr);
  EXPECT_GT(std::strlen(oem), 0u);
  for (int field : {22, 26, 30}) EXPECT_NE(RealPointer(Get32(block + field)), nullptr);
  EXPECT_EQ(block[511], 0) << "a VBE 2.0 answer to \"VBE2\" fills all 512 bytes";
}

TEST(Vbe, ModeListInsideTheCallersBlock) {
  VideoCard caps;
  caps.ModeListInBlock = true;
  caps.Modes = {0x111, 0x110};
  Machine pc(caps);
  uint8_t block[512] = {};
  ASSERT_EQ(ControllerInfo(block), 0x004F);
  // Here the list lies in the caller's own block, so it can be read only while that block exists.
  const void* list = RealPointer(Get32(block + 14));
  EXPECT_GE(list, static_cast<const void*>(block));
  EXPECT_LT(list, static_cast<const void*>(block + 256));
  EXPECT_EQ(ModeList(block), (std::vector<uint16_t>{0x111, 0x110}));
}

TEST(Vbe, Vbe11CardFillsOnly256BytesAndHasNoVendorStrings) {
  VideoCard caps;
  caps.VbeVersion = 0x0110;
  Machine pc(caps);
  uint8_t block[512];
  std::memset(block, 0xAA, sizeof block);
  ASSERT_EQ(ControllerInfo(block), 0x004F);
  EXPECT_EQ(Get16(block + 4), 0x0110);
  EXPECT_EQ(Get32(block + 22), 0u);
  EXPECT_EQ(block[255], 0);
  EXPECT_EQ(block[256], 0xAA);
}

TEST(Vbe, WithoutVbeEveryFunctionFails) {
  VideoCard caps;
  caps.HasVbe = false;
  Machine pc(caps);
  uint8_t block[512];
  std::memset(block, 0, sizeof block);
  EXPECT_NE(ControllerInfo(block), 0x004F);
  EXPECT_EQ(std::memcmp(block, "VBE2", 4), 0) << "the block is left alone";
  EXPECT_NE(ModeInfo(0x112, block), 0x004F);
  EXPECT_NE(Vbe(0x4F02, 0x112), 0x004F);
  EXPECT_NE(Vbe(0x4F05, 0, 1), 0x004F);
  EXPECT_EQ(Card().Mode, 3);
}

struct Layout {
  uint16_t Mode;
  uint8_t Bits;
  uint16_t BytesPerScanLine;
  uint8_t Masks[6];  // red size, position, green size, position, blue size, position
};

class VbeModeInfo : public testing::TestWithParam<Layout> {};

TEST_P(VbeModeInfo, DescribesTheDirectColourLayout) {
  const Layout& l = GetParam();
  Machine pc;
  uint8_t block[256];
  std::memset(block, 0xAA, sizeof block);
  ASSERT_EQ(ModeInfo(l.Mode, block), 0x004F);
  EXPECT_EQ(Get16(block + 16), l.BytesPerScanLine);
  EXPECT_EQ(Get16(block + 18), 640);
  EXPECT_EQ(Get16(block + 20), 480);
  EXPECT_EQ(block[25], l.Bits);
  // For mode 0x111 bytes 31 to 36 read 5, 11, 6, 5, 5, 0: red in bits 11 to 15, green in 5 to 10,
  // blue in 0 to 4.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(block[31 + i], l.Masks[i]) << "byte " << 31 + i;
  EXPECT_EQ(Get16(block + 8), 0xA000);
  EXPECT_EQ(Get16(block + 4), 64);
}

INSTANTIATE_TEST_SUITE_P(Modes, VbeModeInfo,
                         testing::Values(Layout{0x110, 15, 1280, {5, 10, 5, 5, 5, 0}},
                                         Layout{0x111, 16, 1280, {5, 11, 6, 5, 5, 0}},
                                         Layout{0x112, 24, 1920, {8, 16, 8, 8, 8, 0}}),
                         [](const testing::TestParamInfo<Layout>& i) {
                           char name[16];
                           // A test name may not hold punctuation, so mode 0x110 becomes
                           // "Mode110".
                           snprintf(name, sizeof name, "Mode%X", unsigned(i.param.Mode));
                           return std::string(name);
                         });

TEST(Vbe, ModesTheCardDoesNotOfferFail) {
  VideoCard caps;
  caps.Modes = {0x110, 0x101};
  Machine pc(caps);
  uint8_t block[256];
  EXPECT_NE(ModeInfo(0x112, block), 0x004F);
  EXPECT_NE(ModeInfo(0x101, block), 0x004F) << "listed, but not a mode this card can show";
  EXPECT_NE(Vbe(0x4F02, 0x112), 0x004F);
  EXPECT_EQ(Card().Mode, 3);
}

TEST(Vbe, TooLittleMemoryForTheTrueColourScreen) {
  VideoCard caps;
  // 14 blocks are 917504 bytes, short of the 921600 that mode 0x112 needs, while 15 give 983040.
  // Mode 0x111 needs 614400 and fits in either.
  caps.MemoryBlocks = 14;  // 896 KB < 640 * 480 * 3 bytes
  Machine pc(caps);
  uint8_t block[256];
  EXPECT_NE(ModeInfo(0x112, block), 0x004F);
  EXPECT_EQ(ModeInfo(0x111, block), 0x004F);
  caps.MemoryBlocks = 15;
  pc.InstallCard(caps);
  EXPECT_EQ(Card().Memory.size(), 15u * 65536);
  EXPECT_EQ(ModeInfo(0x112, block), 0x004F);
}

TEST(Vbe, SetModeClearsVideoMemoryUnlessBit15) {
  Machine pc;
  Card().Memory[1000] = 7;
  Card().Bank = 3;
  // 0x8111 is mode 0x111 with bit 15 set: the byte in memory survives, but the bank still goes
  // back to 0.
  ASSERT_EQ(Vbe(0x4F02, 0x8111), 0x004F);
  EXPECT_EQ(Card().Mode, 0x111);
  EXPECT_EQ(Card().Bank, 0);
  EXPECT_EQ(Card().Memory[1000], 7);
  ASSERT_EQ(Vbe(0x4F02, 0x112), 0x004F);
  EXPECT_EQ(Card().Mode, 0x112);
  EXPECT_EQ(Card().Memory[1000], 0);
  EXPECT_NE(Vbe(0x4F02, 0x4112), 0x004F) << "no linear frame buffer";
}

TEST(Vbe, WindowShowsTheBankItWasMovedTo) {
  Machine pc;
  ASSERT_EQ(Vbe(0x4F05, 0, 2), 0x004F);
  const uint32_t before = Card().Changes;
  pokeb(0xA000, 0xFFFF, 0x5A);
  // Bank 2 starts at byte 131072, so offset 0xFFFF is byte 196607, the last one the window
  // reaches.
  EXPECT_EQ(Card().Memory[2 * 65536 + 0xFFFF], 0x5A);
  EXPECT_EQ(peekb(0xA000, 0xFFFF), 0x5A);
  EXPECT_GT(Card().Changes, before);
  ASSERT_EQ(Vbe(0x4F05, 0, 0), 0x004F);
  EXPECT_EQ(peekb(0xA000, 0xFFFF), 0);
  // 64 blocks are numbered 0 to 63, so 64 is the first bank refused; the failed calls leave the
  // bank at 0.
  EXPECT_NE(Vbe(0x4F05, 0, 64), 0x004F) << "past the end of 4 MB";
  EXPECT_NE(Vbe(0x4F05, 1, 1), 0x004F) << "there is no window B";
  EXPECT_EQ(Card().Bank, 0);
}

TEST(Vbe, WritesOutsideTheWindowAreIgnored) {
  VideoCard caps;
  caps.MemoryBlocks = 1;
  Machine pc(caps);
  // Set directly, because function 0x4F05 refuses a bank past the end of the memory.
  Card().Bank = 1;  // beyond the card's 64 KB
  pokeb(0xA000, 0, 1);
  EXPECT_EQ(peekb(0xA000, 0), 0);
  Card().Bank = 0;
  pokeb(0xB800, 0, 1);
  EXPECT_EQ(Card().Memory[0], 0);
}

TEST(Vbe, BiosModeSetClearsTheScreenOfTheMode) {
  Machine pc;
  Card().Text[5][5] = 'X';
  Card().CursorRow = 7;
  Card().CursorColumn = 9;
  Card().Vga[100] = 14;
  BiosMode(0x12);
  EXPECT_EQ(Card().Mode, 0x12);
  EXPECT_EQ(Card().Vga[100], 0);
  BiosMode(0x03);
  EXPECT_EQ(Card().Mode, 3);
  // A cleared text cell is a space with attribute 7, not zero.
  EXPECT_EQ(Card().Text[5][5], ' ' | 0x07 << 8);
  EXPECT_EQ(Card().CursorRow, 0);
  EXPECT_EQ(Card().CursorColumn, 0);
}

}  // namespace
