#pragma once
// The emulated video card with its BIOS: its capabilities (settable, so that tests can build
// the cards that start-up must refuse) and its state, which the BIOS, the graphics library,
// the text screen and the hosts share.
#include <cstddef>
#include <cstdint>

#include "platform/bios.h"
#include "platform/hardware.h"

// Video memory, made by the system as it is first touched: a card of several megabytes costs
// nothing until a mode draws into it, and clearing it gives its pages back.
class VideoMemory {
public:
  VideoMemory() = default;
  explicit VideoMemory(std::size_t bytes);
  ~VideoMemory();
  VideoMemory(VideoMemory&& other) noexcept;
  VideoMemory& operator=(VideoMemory&& other) noexcept;
  VideoMemory(const VideoMemory&) = delete;
  VideoMemory& operator=(const VideoMemory&) = delete;

  std::size_t size() const { return Size; }
  uint8_t* data() { return Bytes; }
  const uint8_t* data() const { return Bytes; }
  uint8_t* begin() { return Bytes; }
  uint8_t* end() { return Bytes + Size; }
  uint8_t& operator[](std::size_t i) { return Bytes[i]; }
  const uint8_t& operator[](std::size_t i) const { return Bytes[i]; }
  // Every byte 0.
  void Clear();
  // The first `bytes` bytes (at most the whole memory) set to `value`.
  void assign(std::size_t bytes, uint8_t value);

private:
  uint8_t* Bytes = nullptr;
  std::size_t Size = 0;
};

struct VideoCard {
  // Capabilities.
  bool HasVbe = true;                                      // a VBE BIOS answers function 00h
  uint16_t VbeVersion = 0x0200;                            // BCD
  uint16_t MemoryBlocks = 64;                              // video memory in 64 KB blocks
  HardwareVector<uint16_t> Modes = {0x110, 0x111, 0x112};  // VESA modes offered
  bool ModeListInBlock = false;  // function 00h puts the mode list inside the caller's block

  // State.
  int Mode = 3;                         // 3 text 80x25, 0x12 VGA 640x480x16, 0x110..0x112 VESA
  VideoMemory Memory;                   // MemoryBlocks * 64 KB, once the card is in a machine
  int Bank = 0;                         // position of window A in 64 KB units
  HardwareVector<uint8_t> Vga;          // mode 12h: 640*480 palette indices, row by row
  uint16_t Text[25][80] = {};           // mode 3: character (cp866) | attribute << 8
  int CursorRow = 0, CursorColumn = 0;  // text cursor
  uint32_t Changes = 0;                 // counts writes, so a host redraws only after a change
  HardwareVector<uint8_t> Rom;          // the BIOS's strings and mode list at segment C000h
  uint8_t* LastBlock = nullptr;         // the caller's block of the last function 00h call

  // The BIOS (bios.h describes the calls).
  void Int10(REGS& r);
  const void* RealPointer(uint32_t farPointer) const;
  void Poke(uint16_t segment, uint16_t offset, uint8_t value);
  void PokeBytes(uint16_t segment, uint16_t offset, const uint8_t* bytes, std::size_t count);
  uint8_t Peek(uint16_t segment, uint16_t offset) const;
  // Teletype output on the text screen (textscreen.h).
  void TextWrite(const char* cp866);
};

// The card of the machine in charge, for tests that look at the screen or the video memory.
VideoCard& Card();
// Puts a card with the given capabilities into the machine in charge.
void InstallCard(const VideoCard& capabilities);
