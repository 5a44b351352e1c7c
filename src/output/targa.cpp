#include "output/targa.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/error.h"

namespace {
// The 18-byte file header; multi-byte fields are stored little-endian.
struct TGA_Header {
  uint8_t TextSize, MapType, DataType;
  uint16_t MapOrg, MapLength;
  uint8_t CMapBits;
  uint16_t XOffset, YOffset;
  int16_t Width, Height;
  uint8_t DataBits, ImType;

  void Write(FILE* F) const {
    uint8_t b[18];
    auto put16 = [&b](int at, uint16_t v) {
      b[at] = uint8_t(v);
      b[at + 1] = uint8_t(v >> 8);
    };
    b[0] = TextSize;
    b[1] = MapType;
    b[2] = DataType;
    put16(3, MapOrg);
    put16(5, MapLength);
    b[7] = CMapBits;
    put16(8, XOffset);
    put16(10, YOffset);
    put16(12, uint16_t(Width));
    put16(14, uint16_t(Height));
    b[16] = DataBits;
    b[17] = ImType;
    fwrite(b, 1, sizeof b, F);
  }
};

constexpr size_t HeaderSize = 18;
}  // namespace

Targa::Targa(const char* FN, int width, int height, const char* comment) {
  F = fopen(FN, "wb");
  if (!F) FileError(errCannotCreate, FN, strerror(errno));
  WriteHeader(width, height, comment);
}

Targa::Targa(FILE* file, int width, int height, const char* comment) : F(file), Owned(false) {
  WriteHeader(width, height, comment);
}

void Targa::WriteHeader(int width, int height, const char* comment) {
  const size_t length = strlen(comment);
  TGA_Header Hdr;
  Hdr.TextSize = uint8_t(length ? length + 1 : 0);
  Hdr.MapType = 0;
  Hdr.DataType = 2;  // uncompressed true colour
  Hdr.MapOrg = Hdr.MapLength = 0;
  Hdr.CMapBits = 0;
  Hdr.XOffset = Hdr.YOffset = 0;
  Hdr.Width = int16_t(width);
  Hdr.Height = int16_t(height);
  Hdr.DataBits = 24;
  Hdr.ImType = 0x20;  // the first stored row is the top row
  Hdr.Write(F);
  if (length) fwrite(comment, 1, length + 1, F);
}

Targa::~Targa() {
  if (Owned) fclose(F);
}

namespace {

// One component as the file stores it.
unsigned char Stored(double c) { return static_cast<unsigned char>(int(c * 255.0) & 0xFF); }

}  // namespace

// The row is converted a piece at a time and each piece written in one call, which takes the
// stream's lock once, where a call for every byte would take it three times a pixel.
void Targa::PutRow(const Color* pixels, int count) {
  constexpr int Chunk = 256;  // pixels converted at a time
  unsigned char bytes[3 * Chunk];
  for (int done = 0; done < count;) {
    const int n = std::min(Chunk, count - done);
    for (int i = 0; i < n; i++) {
      const Color& C = pixels[done + i];
      bytes[3 * i] = Stored(C.B);
      bytes[3 * i + 1] = Stored(C.G);
      bytes[3 * i + 2] = Stored(C.R);
    }
    fwrite(bytes, 3, std::size_t(n), F);
    done += n;
  }
}

bool ReadTarga(FILE* F, RgbImage& image) {
  std::vector<uint8_t> b;
  uint8_t chunk[65536];
  ssize_t got;
  for (off_t at = 0; (got = pread(fileno(F), chunk, sizeof chunk, at)) > 0; at += got)
    b.insert(b.end(), chunk, chunk + got);
  if (got < 0 || b.size() < HeaderSize) return false;
  image.Width = b[12] | b[13] << 8;
  image.Height = b[14] | b[15] << 8;
  const size_t start = HeaderSize + b[0], size = size_t(image.Width) * image.Height * 3;
  if (b.size() < start + size) return false;
  std::vector<uint8_t>& rgb = image.Pixels;
  rgb.resize(size);
  // Stored as blue, green, red.
  for (size_t i = 0; i < size; i += 3) {
    rgb[i] = b[start + i + 2];
    rgb[i + 1] = b[start + i + 1];
    rgb[i + 2] = b[start + i];
  }
  return true;
}
