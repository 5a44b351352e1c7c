#pragma once
// Taking apart the lines of the window description file: small functions that work in place
// on 0-terminated strings.
#include <string>

// The decimal value of `s` as the 16-bit atoi of the file's home machine reads it: leading
// blanks, an optional sign, digits up to the first other character; 0 without digits; kept
// to 16 bits, so that "70000" is 4464.
int Atoi(const char* s);

// 1 if `c` occurs in `Str` (the terminating 0 is not searched), else 0.
signed char In(char c, const char* Str);

// Copies the first word of `Str1` into `Str2` and removes it from `Str1`. Characters of `R`
// delimit words; the ones in front of the word are skipped, the one after it stays at the
// front of `Str1`. `Str2` must hold strlen(Str1) + 1 characters. Returns `Str1`.
char* ReadWord(char* Str1, const char* R, char* Str2);
// The same, the word given back as a string.
std::string ReadWord(char* Str, const char* R);
// The same, then `i` = the decimal value of the word (Atoi). Returns `i`.
int ReadWord(char* Str, const char* R, int& i);

// Removes every occurrence of `c`. Returns `Str`.
char* DelChar(char* Str, char c);
// Removes the leading characters of `str` that occur in `del`. Returns `str`.
char* DelChar(char* str, const char* del);
