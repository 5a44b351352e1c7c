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
