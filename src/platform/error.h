#pragma once
// Fatal errors: every error the program detects ends it with a numbered message on the text
// screen and the error number as exit status. Every layer may end the program this way.
#include <span>

// The numbered errors, each with its message; the number is also the exit status.
enum ErrorNumber : int {
  errHeapDamaged = 1,
  errGraphics = 2,
  errFileNotFound = 3,
  errOutOfMemory = 4,
  errStackEmpty = 5,
  errStackOverflow = 6,
  errNoHiColorMode = 7,
  errLineTooLong = 8,
  errUnknownKeyword = 9,
  errWindowNotFound = 10,
  errFileFormat = 11,
  errImageTooLarge = 12,
  errFontRegistration = 13,
  errNoVbe = 14,
  errNoMouse = 15,
  errOldVbe = 16,
  errLittleVideoMemory = 17,
  errCannotCreate = 18,
  errFirst = errHeapDamaged,
  errLast = errCannotCreate,
};

// Prints the message of error `flag` (with `str` where the message embeds it), waits for a
// key when one can come, and exits with status `flag`.
[[noreturn]] void error(int flag, const char* str);
// The same, with the words of `list` below the message, one to a line.
[[noreturn]] void error(int flag, const char* str, std::span<const char* const> list);
// Prints `str` alone ("Неизвестная ошибка" when null) and exits with status 255.
[[noreturn]] void error(const char* str);
// Checks the heap; a damaged heap is error 1 with the label `Str`.
void _Check(const char* Str);
