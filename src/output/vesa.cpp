/*
 * Talks to the video BIOS through int10 and writes pixels to banked video memory. The
 * constructor's probe sets the flag without which mode queries and VESA mode setting refuse at
 * once. Setting a mode stores the row length, resolution and colour shifts from which the pixel
 * writers work out addresses and bytes; until then the resolution is zero and nothing is drawn.
 */
#include "output/vesa.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/bios.h"

// The BIOS fills these blocks by byte offset, so a field that moved would be misread; the build
// stops instead.
static_assert(sizeof(VESAInfo) == 512);
static_assert(offsetof(VESAInfo, ModeList) == 14 && offsetof(VESAInfo, VideoMemory) == 18);
static_assert(offsetof(VESAInfo, Version2) == 30 && offsetof(VESAInfo, Reserved) == 34);
static_assert(sizeof(VESAModeInfo) == 256);
static_assert(offsetof(VESAModeInfo, BytesPerScanLine) == 16);
static_assert(offsetof(VESAModeInfo, BitsPerPixel) == 25);
static_assert(offsetof(VESAModeInfo, RedMaskSize) == 31);
static_assert(offsetof(VESAModeInfo, BlueFieldPosition) == 36);

namespace {
constexpr uint16_t VbeOk = 0x004F;
constexpr uint16_t Window = 0xA000;
constexpr int32_t BankBytes = 65536;
constexpr int RowPiece = 256;  // pixels of a row packed at a time
}  // namespace

VESA::VESA() { Is(); }

signed char VESA::GetInfo(VESAInfo& VI) {
  memcpy(VI.VESA, "VBE2", 4);
  REGS r;
  r.ax = 0x4F00;
  r.esdi = &VI;
  int10(r);
  return r.ax == VbeOk ? 0 : 1;
}

signed char VESA::Is() {
  VESAInfo VI;
  fVESA = GetInfo(VI) == 0 && strncmp(VI.VESA, "VESA", 4) == 0;
  return fVESA;
}

signed char VESA::GetModeInfo(int Mode, VESAModeInfo& VMI) {
  if (!fVESA) return 1;
  REGS r;
  r.ax = 0x4F01;
  r.cx = uint16_t(Mode);
  r.esdi = &VMI;
  int10(r);
  return r.ax == VbeOk ? 0 : 1;
}

signed char VESA::IsMode(int Mode) {
  // The mode list may lie inside VI, so it is read while VI exists.
  VESAInfo VI;
  if (GetInfo(VI)) return 0;
  auto* list = static_cast<const uint8_t*>(RealPointer(VI.ModeList));
  if (!list) return 0;
  for (;; list += 2) {
    // Put together from two bytes, low one first, so the list needs no alignment.
    const uint16_t m = uint16_t(list[0] | list[1] << 8);
    if (m == 0xFFFF) return 0;
    if (m == uint16_t(Mode)) {
      VESAModeInfo VMI;
      return GetModeInfo(Mode, VMI) == 0;
    }
  }
}

signed char VESA::SetMode(int Mode) {
  if (!fVESA) return 1;
  VESAModeInfo VMI;
  // A mode the BIOS cannot describe leaves the layout as it was.
  if (GetModeInfo(Mode, VMI)) return 1;
  BytesPerScanLine = int16_t(VMI.BytesPerScanLine);
  XResolution = int16_t(VMI.XResolution);
  YResolution = int16_t(VMI.YResolution);
  // Rounded up to whole bytes: 15 bits give (15 + 7) / 8 = 2.
  BytesPerPixel = (VMI.BitsPerPixel + 7) / 8;
  Rr = 8 - VMI.RedMaskSize;
  Rl = VMI.RedFieldPosition;
  Gr = 8 - VMI.GreenMaskSize;
  Gl = VMI.GreenFieldPosition;
  Br = 8 - VMI.BlueMaskSize;
  Bl = VMI.BlueFieldPosition;
  REGS r;
  r.ax = 0x4F02;
  r.bx = uint16_t(Mode);
  int10(r);
  return r.ax == VbeOk ? 0 : 1;
}

signed char VESA::SetBank(int Bank) {
  // Saves a BIOS call while the bank stays the same; the first call gets through because
  // CurrentBank starts at -1.
  if (Bank == CurrentBank) return 0;
  CurrentBank = int16_t(Bank);
  REGS r;
  r.ax = 0x4F05;
  r.bx = 0;
  r.dx = uint16_t(Bank);
  int10(r);
  return r.ax == VbeOk ? 0 : 1;
}

// Each component is cut to its mask's width and moved to its field. With 5 red bits at bit 11, Rr
// is 3 and Rl 11, so R = 1.0 gives 255 >> 3 = 31, then 31 << 11 = 0xF800.
uint32_t VESA::Packed(Color c) const {
  const int r = int(c.R * 255.0) >> Rr;
  const int g = int(c.G * 255.0) >> Gr;
  const int b = int(c.B * 255.0) >> Br;
  return uint32_t(r) << Rl | uint32_t(g) << Gl | uint32_t(b) << Bl;
}

void VESA::PutPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= XResolution || y >= YResolution) return;
  int32_t Addr = int32_t(BytesPerScanLine) * y + int32_t(BytesPerPixel) * x;
  const uint32_t C = Packed(c);
  // Least significant byte first; each byte may lie in another bank.
  SetBank(Addr / 65536);
  pokeb(Window, uint16_t(Addr % 65536), uint8_t(C));
  Addr = Addr + 1;
  SetBank(Addr / 65536);
  pokeb(Window, uint16_t(Addr % 65536), uint8_t(C >> 8));
  if (BytesPerPixel > 2) {
    Addr = Addr + 1;
    SetBank(Addr / 65536);
    pokeb(Window, uint16_t(Addr % 65536), uint8_t(C >> 16));
  }
}

void VESA::PutRow(int x, int y, const Color* pixels, int count) {
  const bool onScreen = x >= 0 && y >= 0 && y < YResolution && count <= XResolution - x;
  // A row that crosses an edge needs PutPixel's clipping, and of a 4-byte pixel PutPixel leaves
  // the last byte alone, which a run of packed bytes could not do.
  if (!onScreen || (BytesPerPixel != 2 && BytesPerPixel != 3)) {
    for (int i = 0; i < count; i++) PutPixel(x + i, y, pixels[i]);
    return;
  }
  // The pixels' bytes lie one after the other: they go to video memory a piece at a time, each
  // piece split where a bank ends, with the same bytes and banks as pixel by pixel.
  int32_t Addr = int32_t(BytesPerScanLine) * y + int32_t(BytesPerPixel) * x;
  uint8_t bytes[RowPiece * 3];
  for (int done = 0; done < count;) {
    const int n = std::min(count - done, RowPiece);
    uint8_t* end = bytes;
    for (int i = 0; i < n; i++) {
      const uint32_t C = Packed(pixels[done + i]);
      *end++ = uint8_t(C);
      *end++ = uint8_t(C >> 8);
      if (BytesPerPixel > 2) *end++ = uint8_t(C >> 16);
    }
    for (const uint8_t* p = bytes; p < end;) {
      // With Addr 65535 and 3 bytes left, the first part is 1 byte at offset 65535 of bank 0, the
      // second 2 bytes at offset 0 of bank 1.
      const int32_t part = std::min(int32_t(end - p), BankBytes - Addr % BankBytes);
      SetBank(Addr / BankBytes);
      pokebytes(Window, uint16_t(Addr % BankBytes), p, std::size_t(part));
      p += part;
      Addr += part;
    }
    done += n;
  }
}

void SetMode(signed char Mode) {
  REGS r;
  // The cast keeps AH zero, the BIOS function that sets a mode, even for a negative Mode.
  r.ax = uint8_t(Mode);
  int10(r);
}

void SetTextMode() { SetMode(3); }
