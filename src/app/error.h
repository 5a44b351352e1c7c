#pragma once
// Fatal errors: every error the program detects ends it with a numbered message on the text
// screen and the error number as exit status.
#include <cstdio>

// Where the messages are also written, in UTF-8: standard output, unless a program whose
// standard output carries its results chooses standard error.
extern FILE* ErrorOutput;

// Prints the message of error `flag` (with `str` where the message embeds it, its control
// bytes shown as escapes such as \x0D), waits for a key when one can come, and exits with
// status `flag`.
[[noreturn]] void error(int flag, const char* str);
// Prints `str` alone ("Неизвестная ошибка" when null) and exits with status 255.
[[noreturn]] void error(const char* str);
// Checks the heap; a damaged heap is error 1 with the label `Str`.
void _Check(const char* Str);

// The keywords of the window description file, in the order its reader matches them;
// error 9 lists them as the valid ones.
extern const char* const WC[9];
