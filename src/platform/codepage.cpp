// Code page 866: ASCII in the lower half; Cyrillic letters, box drawing and a few signs in
// the upper half.
#include "platform/codepage.h"

namespace {

// The characters of the bytes 80h..FFh, eight to a line.
// clang-format off
constexpr char32_t Upper[128] = {
    // 80h..9Fh: А..Я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    // A0h..AFh: а..п
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // B0h..DFh: shades, box drawing, blocks
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // E0h..EFh: р..я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    // F0h..FFh: Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ and the no-break space
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};
// clang-format on

void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += char(u);
  } else if (u < 0x800) {
    out += char(0xC0 | u >> 6);
    out += char(0x80 | (u & 0x3F));
  } else {
    out += char(0xE0 | u >> 12);
    out += char(0x80 | (u >> 6 & 0x3F));
    out += char(0x80 | (u & 0x3F));
  }
}

}  // namespace

// A malformed sequence is a stray continuation byte, a truncated or overlong sequence, a
// surrogate or a value past U+10FFFF.
long Utf8Character(std::string_view s, size_t i, size_t& length) {
  const unsigned char c = s[i];
  length = 1;
  if (c < 0x80) return c;
  size_t n;
  char32_t u, least;
  if ((c & 0xE0) == 0xC0) {
    n = 2, u = c & 0x1F, least = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3, u = c & 0x0F, least = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4, u = c & 0x07, least = 0x10000;
  } else {
    return -1;
  }
  for (size_t k = 1; k < n; ++k) {
    if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return -1;
    u = u << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  }
  if (u < least || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return -1;
  length = n;
  return static_cast<long>(u);
}

char32_t Cp866ToUnicode(unsigned char c) { return c < 0x80 ? c : Upper[c - 0x80]; }

int UnicodeToCp866(char32_t u) {
  if (u < 0x80) return static_cast<int>(u);
  for (int i = 0; i < 128; ++i)
    if (Upper[i] == u) return 0x80 + i;
  return -1;
}

std::string Cp866ToUtf8(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size() * 2);
  for (unsigned char c : cp866) AppendUtf8(out, Cp866ToUnicode(c));
  return out;
}

std::string Utf8ToCp866(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0, length; i < utf8.size(); i += length) {
    const long u = Utf8Character(utf8, i, length);
    const int c = u < 0 ? -1 : UnicodeToCp866(static_cast<char32_t>(u));
    out += c < 0 ? '?' : static_cast<char>(c);
  }
  return out;
}

bool IsControl(char32_t u) { return u < 0x20 || (u >= 0x7F && u < 0xA0); }

void EscapeByte(unsigned char c, char* to) {
  static const char hex[] = "0123456789ABCDEF";
  to[0] = '\\';
  to[1] = 'x';
  to[2] = hex[c >> 4];
  to[3] = hex[c & 0xF];
  to[4] = 0;
}

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0, length; i < text.size(); i += length) {
    const long u = Utf8Character(text, i, length);
    if (u >= 0 && !IsControl(static_cast<char32_t>(u))) {
      out.append(text.substr(i, length));
      continue;
    }
    for (size_t k = i; k < i + length; ++k) {
      char escape[5];
      EscapeByte(static_cast<unsigned char>(text[k]), escape);
      out += escape;
    }
  }
  return out;
}
