#pragma once
// Code page 866 (Cyrillic DOS) and Unicode.
#include <string>
#include <string_view>

char32_t Cp866ToUnicode(unsigned char c);
// The code page 866 byte of a Unicode character, or -1 when it has none.
int UnicodeToCp866(char32_t u);
std::string Cp866ToUtf8(std::string_view cp866);
// Characters without a code page 866 byte become '?'.
std::string Utf8ToCp866(std::string_view utf8);

// The character of UTF-8 text that starts at s[i], with the number of its bytes in `length`;
// -1, with length 1, for a byte that begins no well-formed character.
long Utf8Character(std::string_view s, size_t i, size_t& length);
// Whether a character acts on a terminal instead of being shown: the C0 and C1 controls, DEL.
bool IsControl(char32_t u);
// A text from outside (a name, a word of the command line) as a terminal may show it: its
// UTF-8 characters as they are, every byte of a control character or of what is no UTF-8
// as \xHH.
std::string Printable(std::string_view text);
// The escape of one byte, \xHH, in `to` (five bytes with the terminating zero).
void EscapeByte(unsigned char c, char* to);
