#pragma once
// Fatal errors: every error the program detects ends it with a numbered message on the text
// screen and the error number as exit status. Every layer may end the program this way.
#include <cstdio>
#include <span>

// Where the messages are also written, in UTF-8: standard output, unless a program whose
// standard output carries its results chooses standard error.
extern FILE* ErrorOutput;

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

// Prints the message of error `flag` (with `str` where the message embeds it, its control
// bytes shown as escapes such as \x0D), waits for a key when one can come, and exits with
// status `flag`.
[[noreturn]] void error(int flag, const char* str);
// The same, with the words of `list` below the message, one to a line.
[[noreturn]] void error(int flag, const char* str, std::span<const char* const> list);
// The same for a file: `name` as the system names it, UTF-8 (shown so where it can be, in
// code page 866 on the text screen, anything else as escapes), and below the message, on a
// line of its own, the cause, such as the system's text for an error number; none when null.
[[noreturn]] void FileError(int flag, const char* name, const char* cause);
// Prints `str` alone ("Неизвестная ошибка" when null) and exits with status 255.
[[noreturn]] void error(const char* str);
// A thread that must not report an error itself (a worker of the frame loop, while the
// program's own thread draws) hands its errors over instead: HandOver gets the number (-1 for
// the error without a number) and the text that the message embeds, or null, and does not
// return.
class ErrorHandOver {
public:
  virtual ~ErrorHandOver() = default;
  virtual void HandOver(int flag, const char* str) = 0;
};
// For the errors of the calling thread; null reports them as usual.
void HandErrorsOver(ErrorHandOver* to);
// Checks the heap; a damaged heap is error 1 with the label `Str`.
void _Check(const char* Str);
// Checks the blocks set aside for a rendering (heapcheckaside); damage to one is error 1 with
// the label `Str`. The frame loop calls it after every row.
void _CheckOlder(const char* Str);

// Holds the heap checks of the calling thread back while it lives: a check then only notes its
// label, and one check with the first label noted is made at the end. For work that makes one block
// after another, such as reading a long window, where a check after each block would walk a heap
// that grows with them.
class HeldChecks {
public:
  HeldChecks();
  ~HeldChecks();
  HeldChecks(const HeldChecks&) = delete;
  HeldChecks& operator=(const HeldChecks&) = delete;
};
