#pragma once
// Upper case in code page 866: Latin and Cyrillic letters, ё to Ё; every other byte stays.
signed char UpCase(char c);
// In place, up to the terminating 0.
void UpCase(char* Str);
