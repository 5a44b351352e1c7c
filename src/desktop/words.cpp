/*
 * Cuts words off the front of a text in place, so that successive calls read successive fields.
 */
#include "desktop/words.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Values wrap to 16 bits, 40000 becoming -25536; text that starts with no number gives 0.
int Atoi(const char* s) { return static_cast<int16_t>(std::strtol(s, nullptr, 10)); }

signed char In(char c, const char* Str) {
  for (; *Str; ++Str)
    if (*Str == c) return 1;
  return 0;
}

char* ReadWord(char* Str1, const char* R, char* Str2) {
  size_t i = 0;
  while (Str1[i] && In(Str1[i], R)) ++i;
  size_t n = 0;
  while (Str1[i] && !In(Str1[i], R)) Str2[n++] = Str1[i++];
  Str2[n] = 0;
  // The delimiter after the word stays for the next call to skip: "10, 20" leaves ", 20". Source
  // and target overlap, hence memmove.
  std::memmove(Str1, Str1 + i, std::strlen(Str1 + i) + 1);
  return Str1;
}

std::string ReadWord(char* Str, const char* R) {
  std::string word(std::strlen(Str), '\0');
  ReadWord(Str, R, word.data());
  word.resize(std::strlen(word.c_str()));
  return word;
}

int ReadWord(char* Str, const char* R, int& i) {
  i = Atoi(ReadWord(Str, R).c_str());
  return i;
}

// Removes c throughout the text, while the overload below strips leading characters only.
char* DelChar(char* Str, char c) {
  char* to = Str;
  for (const char* from = Str; *from; ++from)
    if (*from != c) *to++ = *from;
  *to = 0;
  return Str;
}

char* DelChar(char* str, const char* del) {
  size_t i = 0;
  while (str[i] && In(str[i], del)) ++i;
  std::memmove(str, str + i, std::strlen(str + i) + 1);
  return str;
}
