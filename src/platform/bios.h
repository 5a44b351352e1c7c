#pragma once
// The emulated PC's BIOS and memory as the program reaches them: software interrupts with
// their registers, and byte access to the video memory window at segment A000h.
#include <cstddef>
#include <cstdint>

// Registers of a software interrupt. ES:DI is a pointer into the caller's memory.
struct REGS {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  void* esdi = nullptr;
};

// Video BIOS, interrupt 10h: AH = 0 sets a standard mode (AL = 3 text, 12h VGA 640x480x16);
// AX = 4F00h + n calls VBE function n (00h, 01h, 02h, 05h) and answers AX = 004Fh on success.
void int10(REGS& r);

// Mouse driver, interrupt 33h: the service number in AX, results in AX, BX, CX, DX.
void int33(REGS& r);

// DOS interrupt 21h function 35h: the far pointer (segment << 16 | offset) held in the
// interrupt vector n; 0 when nothing is installed there.
uint32_t getvect(int n);

// A far pointer that the BIOS returned (segment << 16 | offset), as a pointer this
// program can read; null for an address that holds nothing.
const void* RealPointer(uint32_t farPointer);

// The 64 KB video memory window: the byte lands at bank * 65536 + offset of video memory,
// bank being the window position that VBE function 05h set last.
void pokeb(uint16_t segment, uint16_t offset, uint8_t value);
uint8_t peekb(uint16_t segment, uint16_t offset);
// `count` bytes from offset on, as many pokeb calls would put them; the bytes stay within the
// window (offset + count <= 65536).
void pokebytes(uint16_t segment, uint16_t offset, const uint8_t* bytes, std::size_t count);
