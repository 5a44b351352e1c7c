#include "desktop/upcase.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Upper case of every code page 866 byte, written out range by range.
int Expected(int c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if (c >= 0xA0 && c <= 0xAF) return c - 0xA0 + 0x80;  // а-п to А-П
  if (c >= 0xE0 && c <= 0xEF) return c - 0xE0 + 0x90;  // р-я to Р-Я
  if (c == 0xF1) return 0xF0;                          // ё to Ё
  return c;
}

TEST(UpCaseChar, AllBytes) {
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(static_cast<unsigned char>(UpCase(static_cast<char>(c))), Expected(c)) << c;
}

TEST(UpCaseString, InPlaceUpToTheEnd) {
  char s[] = "wins.dat \xA0\xAF\xE0\xEF\xF1\xB3\xF2 9!";
  UpCase(s);
  EXPECT_STREQ(s, "WINS.DAT \x80\x8F\x90\x9F\xF0\xB3\xF2 9!");
  char empty[] = "";
  UpCase(empty);
  EXPECT_EQ(std::strlen(empty), 0u);
}

}  // namespace
