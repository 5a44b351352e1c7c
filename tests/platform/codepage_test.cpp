/*
 * Checks the conversions between code page 866, Unicode and UTF-8, and the escaping of text for
 * printing. The table is held against iconv and then against its own inverse, so an error has to
 * pass both to go unseen; a few letters are also pinned by hand, which still counts where iconv
 * lacks the code page. The parameterized suites below feed whole strings, mainly malformed or
 * unprintable ones, and compare the complete result.
 */
#include <iconv.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/codepage.h"

namespace {

// The system's own converter is the reference for the whole table.
std::string SystemCp866ToUtf8(unsigned char c) {
  // iconv_open takes the target encoding first and the source second.
  iconv_t cd = iconv_open("UTF-8", "IBM866");
  // The empty string stands for a missing converter; the test below probes for it with 'A' and
  // skips.
  if (cd == reinterpret_cast<iconv_t>(-1)) return "";
  char in[1] = {static_cast<char>(c)}, out[8] = {};
  char* inp = in;
  char* outp = out;
  // iconv lowers outLeft by what it writes, so the length is 8 - outLeft: 'A' leaves 7 and gives
  // one byte.
  size_t inLeft = 1, outLeft = sizeof out;
  iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  return std::string(out, sizeof out - outLeft);
}

TEST(Codepage, EveryByteAgreesWithTheSystemConverter) {
  if (SystemCp866ToUtf8('A').empty()) GTEST_SKIP() << "the system has no IBM866 converter";
  // Byte 0 is left out here; the round trip below and the NulKept case include it.
  for (int c = 1; c < 256; ++c) {
    const char byte = static_cast<char>(c);
    EXPECT_EQ(Cp866ToUtf8(std::string_view(&byte, 1)), SystemCp866ToUtf8(c)) << "byte " << c;
  }
}

// Coming back unchanged also means that no two bytes share a character.
TEST(Codepage, EveryByteComesBack) {
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(UnicodeToCp866(Cp866ToUnicode(static_cast<unsigned char>(c))), c) << "byte " << c;
}

TEST(Codepage, Letters) {
  // The small letters lie in two runs, 0xA0 to 0xAF and 0xE0 to 0xEF, so both ends of each are
  // pinned.
  EXPECT_EQ(Cp866ToUnicode(0x80), U'А');
  EXPECT_EQ(Cp866ToUnicode(0x8F), U'П');
  EXPECT_EQ(Cp866ToUnicode(0x9F), U'Я');
  EXPECT_EQ(Cp866ToUnicode(0xA0), U'а');
  EXPECT_EQ(Cp866ToUnicode(0xAF), U'п');
  EXPECT_EQ(Cp866ToUnicode(0xE0), U'р');
  EXPECT_EQ(Cp866ToUnicode(0xEF), U'я');
  EXPECT_EQ(Cp866ToUnicode(0xF0), U'Ё');
  EXPECT_EQ(Cp866ToUnicode(0xF1), U'ё');
  EXPECT_EQ(Cp866ToUnicode(0xC4), U'─');
  EXPECT_EQ(Cp866ToUnicode('A'), U'A');
}

TEST(Codepage, CharactersWithoutAByte) {
  EXPECT_EQ(UnicodeToCp866(U'€'), -1);
  EXPECT_EQ(UnicodeToCp866(U'é'), -1);
  EXPECT_EQ(UnicodeToCp866(0x1F600), -1);
  EXPECT_EQ(Utf8ToCp866("é€x"), "??x");
}

TEST(Codepage, RoundTripOfText) {
  const std::string utf8 = "Ошибка #3 ! Файл 'wins.dat' не найден, объём №1 ░▒▓";
  const std::string cp866 = Utf8ToCp866(utf8);
  EXPECT_EQ(cp866.substr(0, 6), "\x8e\xe8\xa8\xa1\xaa\xa0");
  EXPECT_EQ(Cp866ToUtf8(cp866), utf8);
}

struct Malformed {
  const char* Name;
  std::string Utf8;
  std::string Cp866;
};

class BadUtf8 : public testing::TestWithParam<Malformed> {};

// Each byte that does not belong to a well-formed character becomes one '?'.
TEST_P(BadUtf8, BecomesQuestionMarks) { EXPECT_EQ(Utf8ToCp866(GetParam().Utf8), GetParam().Cp866); }

// A broken sequence must not swallow what follows: after E2 94 the 'z' survives. ED A0 80 would be
// U+D800 and F4 90 80 80 U+110000, neither a valid character. The NUL case passes its length, as a
// plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Codepage, BadUtf8,
    testing::Values(Malformed{"StrayContinuation", "a\x80z", "a?z"},
                    Malformed{"Truncated", "a\xd0", "a?"},
                    Malformed{"TruncatedBeforeAscii", "\xe2\x94z", "??z"},
                    Malformed{"Overlong", "\xc0\xaf", "??"},
                    Malformed{"Surrogate", "\xed\xa0\x80", "???"},
                    Malformed{"BeyondUnicode", "\xf4\x90\x80\x80", "????"},
                    Malformed{"InvalidLead", "\xff\xfe", "??"},
                    Malformed{"NulKept", std::string("a\0b", 3), std::string("a\0b", 3)}),
    [](const testing::TestParamInfo<Malformed>& i) { return std::string(i.param.Name); });

struct Shown {
  const char* Name;
  std::string Text, Printable;
};

class PrintableText : public testing::TestWithParam<Shown> {};

// What a terminal would act on, and what is no UTF-8, is escaped byte by byte; every other
// character stays as it is.
TEST_P(PrintableText, EscapesControlsAndWhatIsNoUtf8) {
  EXPECT_EQ(Printable(GetParam().Text), GetParam().Printable);
}

// Some literals are split because a hex escape takes every hex digit after it: "\x9b2J" would read
// the 2 as part of the number.
INSTANTIATE_TEST_SUITE_P(Codepage, PrintableText,
                         testing::Values(Shown{"Cyrillic", "картинка.tga", "картинка.tga"},
                                         Shown{"WithoutCp866", "日€", "日€"},
                                         Shown{"Escape", "\x1b[31mred\a", "\\x1B[31mred\\x07"},
                                         Shown{"TabAndNewLine", "a\tb\n", "a\\x09b\\x0A"},
                                         Shown{"Delete", "a\x7f", "a\\x7F"},
                                         Shown{"C1Control",
                                               "a\xc2\x9b"
                                               "2J",
                                               "a\\xC2\\x9B2J"},
                                         Shown{"NotUtf8",
                                               "\xff\xfe"
                                               "a\xd0",
                                               "\\xFF\\xFEa\\xD0"},
                                         Shown{"Nul", std::string("a\0b", 3), "a\\x00b"}),
                         [](const testing::TestParamInfo<Shown>& i) {
                           return std::string(i.param.Name);
                         });

}  // namespace
