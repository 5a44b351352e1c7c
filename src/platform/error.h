#pragma once
// Fatal errors: every error the program detects ends it with a numbered message on the text
// screen and the error number as exit status. Every layer may end the program this way.
#include <span>

// Prints the message of error `flag` (with `str` where the message embeds it), waits for a
// key when one can come, and exits with status `flag`.
[[noreturn]] void error(int flag, const char* str);
// The same, with the words of `list` below the message, one to a line.
[[noreturn]] void error(int flag, const char* str, std::span<const char* const> list);
// Prints `str` alone ("Неизвестная ошибка" when null) and exits with status 255.
[[noreturn]] void error(const char* str);
// Checks the heap; a damaged heap is error 1 with the label `Str`.
void _Check(const char* Str);
