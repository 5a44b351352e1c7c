#pragma once
// The VESA direct-colour display: detection of the VBE BIOS, its modes, and single pixels
// written through the 64 KB window at A000h.
#include <cstdint>

#include "math/color.h"

#pragma pack(push, 1)
// The VBE controller information block (function 00h), in the BIOS's byte layout.
struct VESAInfo {
  char VESA[4];      // "VBE2" before the call, "VESA" after it
  uint16_t Version;  // BCD: 0x0102 is 1.2
  uint32_t OEM;      // far pointer to the OEM string
  uint32_t Capabilities;
  uint32_t ModeList;     // far pointer to the mode numbers, ended by 0xFFFF
  uint16_t VideoMemory;  // in 64 KB blocks
  uint16_t Version1;     // OEM software revision
  uint32_t Firma;        // far pointers to the vendor, product and revision strings
  uint32_t Name;
  uint32_t Version2;
  uint8_t Reserved[222];
  uint8_t OemData[256];
};

// The VBE mode information block (function 01h).
struct VESAModeInfo {
  uint16_t ModeAttributes;
  uint8_t WinAAttributes, WinBAttributes;
  uint16_t WinGranularity, WinSize, WinASegment, WinBSegment;
  uint32_t WinFuncPtr;
  uint16_t BytesPerScanLine;
  uint16_t XResolution, YResolution;
  uint8_t XCharSize, YCharSize, PlanesCount, BitsPerPixel, BanksCount, MemoryModel, BankSize,
      PageCount, Reserved;
  uint8_t RedMaskSize, RedFieldPosition, GreenMaskSize, GreenFieldPosition, BlueMaskSize,
      BlueFieldPosition, RsvdMaskSize, RsvdFieldPosition, DirectColorModeInfo;
  uint8_t Resererved2[216];
};
#pragma pack(pop)

class VESA {
public:
  signed char fVESA;         // a VBE BIOS answered "VESA"
  int16_t CurrentBank = -1;  // window A's position as last set; none yet
  int16_t BytesPerScanLine = 0;
  int16_t XResolution = 0, YResolution = 0;  // the screen in pixels; nothing is drawn beyond
  signed char BytesPerPixel = 0;
  signed char Rr = 0, Rl = 0;  // red: right shift of the 8-bit value, left shift into place
  signed char Gr = 0, Gl = 0;
  signed char Br = 0, Bl = 0;

  VESA();
  // The BIOS calls return 0 for success and 1 for failure; Is and IsMode 1 for yes.
  signed char Is();
  signed char IsMode(int Mode);
  signed char GetInfo(VESAInfo& VI);
  signed char GetModeInfo(int Mode, VESAModeInfo& VMI);
  signed char SetMode(int Mode);
  signed char SetBank(int Bank);
  // A pixel off the screen is left out.
  void PutPixel(int x, int y, Color c);
  // count pixels from (x, y) to the right, as PutPixel would put them one by one.
  void PutRow(int x, int y, const Color* pixels, int count);

private:
  // The colour as the mode packs it into a pixel's bytes.
  uint32_t Packed(Color c) const;
};

// Sets a standard BIOS video mode.
void SetMode(signed char Mode);
// The 80x25 colour text mode.
void SetTextMode();
