// bokal-fontconv OUT.cpp FONT8.psf.gz FONT16.psf.gz, bokal-fontconv --help | --version
//
// Reads two PC screen fonts (version 1, with a Unicode table, gzip-compressed as Debian ships
// them) and writes a C++ source with the glyphs of all 256 code page 866 characters: Font8x8
// from the first, Font8x16 from the second. Each character is looked up through its Unicode
// value; the control codes take the symbols that a PC shows for them.
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/answer.h"
#include "platform/codepage.h"
#include "platform/heap.h"

namespace {

struct Font {
  int Height = 0;
  std::vector<std::vector<unsigned char>> Glyphs;
  std::map<char32_t, int> ByUnicode;  // the first glyph that lists the character
};

bool Fail(const std::string& text) {
  std::fprintf(stderr, "bokal-fontconv: %s\n", text.c_str());
  return false;
}

bool ReadGzip(const char* path, std::vector<unsigned char>& data) {
  gzFile f = gzopen(path, "rb");
  if (!f) return Fail(std::string("cannot open ") + path);
  unsigned char buffer[65536];
  int n;
  while ((n = gzread(f, buffer, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + n);
  bool ok = n == 0;
  gzclose(f);
  return ok ? true : Fail(std::string("cannot read ") + path);
}

bool ReadPsf(const char* path, int height, Font& font) {
  std::vector<unsigned char> d;
  if (!ReadGzip(path, d)) return false;
  if (d.size() < 4 || d[0] != 0x36 || d[1] != 0x04)
    return Fail(std::string(path) + " is no PC screen font of version 1");
  const int mode = d[2];
  font.Height = d[3];
  if (font.Height != height)
    return Fail(std::string(path) + " has glyphs " + std::to_string(font.Height) +
                " rows high, not " + std::to_string(height));
  if (!(mode & 0x02)) return Fail(std::string(path) + " has no Unicode table");
  const size_t count = mode & 0x01 ? 512 : 256;
  size_t at = 4;
  if (d.size() < at + count * font.Height) return Fail(std::string(path) + " is cut short");
  for (size_t g = 0; g < count; ++g, at += font.Height)
    font.Glyphs.emplace_back(d.begin() + at, d.begin() + at + font.Height);
  // The table lists, glyph by glyph, 16-bit characters ended by FFFFh; FFFEh starts the
  // sequences of combining characters, which are not needed here.
  for (size_t g = 0; g < count && at + 1 < d.size();) {
    const unsigned v = d[at] | d[at + 1] << 8;
    at += 2;
    if (v == 0xFFFF) {
      ++g;
    } else if (v == 0xFFFE) {
      while (at + 1 < d.size() && (d[at] | d[at + 1] << 8) != 0xFFFF) at += 2;
    } else {
      font.ByUnicode.emplace(v, static_cast<int>(g));
    }
  }
  return true;
}

// What a PC shows for the control codes 00h-1Fh and 7Fh.
const char32_t ControlSymbols[32] = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼'};

// Shapes that some fonts have under a neighbouring code point.
char32_t Alternative(char32_t u) {
  switch (u) {
    case U'►': return U'▶';
    case U'◄': return U'◀';
    default: return 0;
  }
}

bool Glyph(const Font& font, unsigned char c, std::vector<unsigned char>& out) {
  char32_t u = c < 0x20 ? ControlSymbols[c] : c == 0x7F ? U'⌂' : Cp866ToUnicode(c);
  auto it = font.ByUnicode.find(u);
  if (it == font.ByUnicode.end()) it = font.ByUnicode.find(Alternative(u));
  if (it == font.ByUnicode.end()) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02Xh", c);
    return Fail(std::string("the font has no glyph for code page 866 character ") + hex);
  }
  out = font.Glyphs[it->second];
  return true;
}

bool WriteTable(std::ofstream& out, const char* name, const Font& font) {
  out << "const uint8_t " << name << "[256][" << font.Height << "] = {\n";
  for (int c = 0; c < 256; ++c) {
    std::vector<unsigned char> g;
    if (!Glyph(font, static_cast<unsigned char>(c), g)) return false;
    out << "    {";
    for (int r = 0; r < font.Height; ++r) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", g[r]);
      out << (r ? ", " : "") << hex;
    }
    out << "},\n";
  }
  out << "};\n";
  return true;
}

constexpr const char* Usage =
    "usage: bokal-fontconv OUT.cpp FONT8.psf.gz FONT16.psf.gz\n"
    "       bokal-fontconv --help | --version\n";
constexpr const char* Help =
    "\n"
    "Writes the emulated PC's 8x8 and 8x16 fonts of all 256 code page 866 characters as a C++\n"
    "source, from two PC screen fonts (version 1, with a Unicode table, gzip-compressed).\n";

}  // namespace

int main(int argc, char** argv) {
  EndWhenMemoryRunsOut("bokal-fontconv");
  if (argc == 2 && std::string(argv[1]) == "--help")
    return Answer("bokal-fontconv", std::string(Usage) + Help);
  if (argc == 2 && std::string(argv[1]) == "--version")
    return Answer("bokal-fontconv", "bokal-fontconv " BOKAL_VERSION "\n");
  if (argc != 4) {
    std::fputs(Usage, stderr);
    return 2;
  }
  Font small, tall;
  if (!ReadPsf(argv[2], 8, small) || !ReadPsf(argv[3], 16, tall)) return 1;
  std::ofstream out(argv[1]);
  out << "// Generated by bokal-fontconv from " << argv[2] << " and " << argv[3]
      << ". Do not edit.\n#include \"platform/font.h\"\n\n";
  if (!WriteTable(out, "Font8x8", small) || !WriteTable(out, "Font8x16", tall)) {
    out.close();
    std::remove(argv[1]);
    return 1;
  }
  out.close();
  if (!out) {
    std::remove(argv[1]);
    return Fail(std::string("cannot write ") + argv[1]), 1;
  }
  return 0;
}
