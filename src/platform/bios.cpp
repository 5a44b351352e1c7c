#include "platform/bios.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/videocard.h"

// The video BIOS of the emulated card. VBE answers are written into the caller's block in
// the byte layout of the VBE controller and mode information blocks; the strings and the
// mode list that the controller block points to lie in the card's ROM at segment C000h, or,
// when the card says so, inside the caller's block itself.

namespace {
constexpr uint16_t VbeOk = 0x004F;
constexpr uint16_t VbeFailed = 0x014F;
constexpr uint16_t RomSegment = 0xC000;
// Far pointers into the caller's controller block carry this segment; they stay valid
// until the next function 00h call.
constexpr uint16_t BlockSegment = 0x5000;
constexpr uint16_t WindowSegment = 0xA000;
constexpr size_t ModeListOffset = 34;  // the reserved area of the controller block

void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  Put16(p, uint16_t(v));
  Put16(p + 2, uint16_t(v >> 16));
}

uint32_t Far(uint16_t segment, size_t offset) { return uint32_t(segment) << 16 | uint32_t(offset); }

// Appends a zero-terminated string to the ROM and returns its far pointer.
uint32_t RomString(HardwareVector<uint8_t>& rom, std::string_view s) {
  const uint32_t at = Far(RomSegment, rom.size());
  rom.insert(rom.end(), s.begin(), s.end());
  rom.push_back(0);
  return at;
}

// The direct-colour modes this card can show, all 640x480 with a 64 KB window A.
struct ModeLayout {
  uint16_t Mode;
  uint8_t Bits;
  uint16_t BytesPerScanLine;
  uint8_t RedSize, RedPos, GreenSize, GreenPos, BlueSize, BluePos, RsvdSize, RsvdPos;
};
constexpr ModeLayout Layouts[] = {
    {0x110, 15, 1280, 5, 10, 5, 5, 5, 0, 1, 15},
    {0x111, 16, 1280, 5, 11, 6, 5, 5, 0, 0, 0},
    {0x112, 24, 1920, 8, 16, 8, 8, 8, 0, 0, 0},
};

// The layout of a mode that the card offers and whose screen fits in its memory.
const ModeLayout* Offered(const VideoCard& c, uint16_t mode) {
  if (std::find(c.Modes.begin(), c.Modes.end(), mode) == c.Modes.end()) return nullptr;
  for (const ModeLayout& m : Layouts)
    if (m.Mode == mode && size_t(m.BytesPerScanLine) * 480 <= c.Memory.size()) return &m;
  return nullptr;
}

uint16_t ControllerInfo(VideoCard& c, uint8_t* block) {
  HardwareVector<uint8_t>& rom = c.Rom;
  // A VBE 2.0 BIOS fills 512 bytes when the caller asks with "VBE2", otherwise 256.
  const bool vbe2 = c.VbeVersion >= 0x0200 && std::memcmp(block, "VBE2", 4) == 0;
  std::fill(block, block + (vbe2 ? 512 : 256), 0);
  std::memcpy(block, "VESA", 4);
  Put16(block + 4, c.VbeVersion);
  rom.clear();
  Put32(block + 6, RomString(rom, "bokal emulated video card"));
  Put32(block + 10, 0);  // a 6-bit DAC, VGA compatible
  Put16(block + 18, c.MemoryBlocks);
  if (c.VbeVersion >= 0x0200) {
    Put16(block + 20, 0x0100);
    Put32(block + 22, RomString(rom, "bokal"));
    Put32(block + 26, RomString(rom, "VBE window card"));
    Put32(block + 30, RomString(rom, "1.0"));
  }
  // The list ends with FFFFh; inside the block it has to fit the reserved area.
  HardwareVector<uint16_t> list = c.Modes;
  if (c.ModeListInBlock) list.resize(std::min(list.size(), (256 - ModeListOffset) / 2 - 1));
  list.push_back(0xFFFF);
  uint8_t* at;
  if (c.ModeListInBlock) {
    c.LastBlock = block;
    Put32(block + 14, Far(BlockSegment, ModeListOffset));
    at = block + ModeListOffset;
  } else {
    Put32(block + 14, Far(RomSegment, rom.size()));
    rom.resize(rom.size() + 2 * list.size());
    at = rom.data() + rom.size() - 2 * list.size();
  }
  for (uint16_t mode : list) {
    Put16(at, mode);
    at += 2;
  }
  return VbeOk;
}

uint16_t ModeInfo(const VideoCard& c, uint16_t mode, uint8_t* block) {
  const ModeLayout* m = Offered(c, mode);
  if (!m) return VbeFailed;
  std::fill(block, block + 256, 0);
  Put16(block + 0, 0x001B);  // supported, extended information, colour, graphics
  block[2] = 0x07;           // window A exists, readable, writable
  Put16(block + 4, 64);      // granularity and size of the window in KB
  Put16(block + 6, 64);
  Put16(block + 8, WindowSegment);
  Put16(block + 16, m->BytesPerScanLine);
  Put16(block + 18, 640);
  Put16(block + 20, 480);
  block[22] = 8;
  block[23] = 16;
  block[24] = 1;
  block[25] = m->Bits;
  block[26] = 1;
  block[27] = 6;  // direct colour
  block[29] = uint8_t(c.Memory.size() / (size_t(m->BytesPerScanLine) * 480) - 1);
  block[30] = 1;
  block[31] = m->RedSize;
  block[32] = m->RedPos;
  block[33] = m->GreenSize;
  block[34] = m->GreenPos;
  block[35] = m->BlueSize;
  block[36] = m->BluePos;
  block[37] = m->RsvdSize;
  block[38] = m->RsvdPos;
  return VbeOk;
}

// BX bit 15 keeps the video memory; bit 14 asks for a linear frame buffer, which this card
// does not have.
uint16_t SetVbeMode(VideoCard& c, uint16_t bx) {
  if (bx & 0x4000 || !Offered(c, bx & 0x3FFF)) return VbeFailed;
  c.Mode = bx & 0x3FFF;
  c.Bank = 0;
  if (!(bx & 0x8000)) c.Memory.Clear();
  ++c.Changes;
  return VbeOk;
}

// BH = 0 sets the position of the window BL (only window A exists) to DX units of 64 KB.
uint16_t SetWindow(VideoCard& c, uint16_t bx, uint16_t dx) {
  if (bx != 0 || dx >= c.MemoryBlocks) return VbeFailed;
  c.Bank = dx;
  return VbeOk;
}

void SetStandardMode(VideoCard& c, uint8_t mode) {
  if (mode == 3) {
    for (auto& row : c.Text)
      for (auto& cell : row) cell = ' ' | 0x07 << 8;
    c.CursorRow = c.CursorColumn = 0;
  } else if (mode == 0x12) {
    std::fill(c.Vga.begin(), c.Vga.end(), 0);
  } else {
    return;
  }
  c.Mode = mode;
  ++c.Changes;
}
}  // namespace

void VideoCard::Int10(REGS& r) {
  auto* block = static_cast<uint8_t*>(r.esdi);
  if (r.ax >> 8 == 0) {
    SetStandardMode(*this, uint8_t(r.ax));
    return;
  }
  // Without a VBE BIOS the call comes back with AX unchanged.
  if (!HasVbe) return;
  switch (r.ax) {
    case 0x4F00: r.ax = ControllerInfo(*this, block); break;
    case 0x4F01: r.ax = ModeInfo(*this, r.cx, block); break;
    case 0x4F02: r.ax = SetVbeMode(*this, r.bx); break;
    case 0x4F05: r.ax = SetWindow(*this, r.bx, r.dx); break;
    default: break;
  }
}

const void* VideoCard::RealPointer(uint32_t farPointer) const {
  const uint16_t segment = farPointer >> 16, offset = uint16_t(farPointer);
  if (segment == RomSegment && offset < Rom.size()) return Rom.data() + offset;
  if (segment == BlockSegment && LastBlock && offset < 512) return LastBlock + offset;
  return nullptr;
}

void VideoCard::Poke(uint16_t segment, uint16_t offset, uint8_t value) {
  const size_t at = size_t(Bank) * 65536 + offset;
  if (segment != WindowSegment || at >= Memory.size()) return;
  Memory[at] = value;
  ++Changes;
}

void VideoCard::PokeBytes(uint16_t segment, uint16_t offset, const uint8_t* bytes,
                          std::size_t count) {
  const size_t at = size_t(Bank) * 65536 + offset;
  if (segment != WindowSegment || at >= Memory.size()) return;
  const size_t n = std::min({count, Memory.size() - at, size_t(65536) - offset});
  std::memcpy(&Memory[at], bytes, n);
  Changes += uint32_t(n);
}

uint8_t VideoCard::Peek(uint16_t segment, uint16_t offset) const {
  const size_t at = size_t(Bank) * 65536 + offset;
  if (segment != WindowSegment || at >= Memory.size()) return 0;
  return Memory[at];
}
