// Fatal errors: the numbered message on the text screen and, in UTF-8, on standard output or
// the stream chosen instead.
#include "platform/error.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/bios.h"
#include "platform/codepage.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/textscreen.h"

FILE* ErrorOutput = stdout;

namespace {

// The messages of the numbered errors, by number; \1 marks where the caller's text goes.
constexpr const char* Source[errLast + 1] = {
    "",
    "\1: Обнаружены ошибочные блоки памяти",
    "Ошибка графики: \1",
    "Файл '\1' не найден",
    "Нет памяти (Out of memory)",
    "Стек пуст",
    "Переполнение стека (Stack Overflow)",
    "Установленная видеокарта не поддерживает режимы HiColor и TrueColor 640x480",
    "В файле '\1'\nдлина одной строки не должна превышать 79 символов",
    "Неизвестная команда '\1' в файле 'wins.dat'\nСписок допустимых команд:",
    ("Окно номер \1 не найдено.\nВ файле 'wins.dat' окна должны следовать в порядке возрастания "
     "их номеров"),
    "Неправильный формат файла '\1'",
    "Превышен допустимый объём изображения в файле '\1'",
    "Ошибка при регистрации шрифта (\1)",
    "VBE не поддерживается",
    "Драйвер мыши не установлен",
    "Версия VBE должна быть 1.2 или выше",
    "Объем видеопамяти должен быть 1Мбайт или больше",
    "Не могу создать файл '\1'",
};
constexpr const char* HeadingSource = "Ошибка #";
constexpr const char* StoppedSource = "Программа остановлена ...";
constexpr const char* UnknownSource = "Неизвестная ошибка";

constexpr size_t TextSize = 192;
// A text in code page 866 is never longer than its UTF-8.
constexpr bool Fits() {
  for (const char* s : Source)
    if (std::string_view(s).size() >= TextSize) return false;
  return std::string_view(HeadingSource).size() < TextSize &&
         std::string_view(StoppedSource).size() < TextSize &&
         std::string_view(UnknownSource).size() < TextSize;
}
static_assert(Fits());

// The texts in code page 866, and the UTF-8 of every code page byte. They are made before
// main, so that an error, which may come from a failing allocation, allocates nothing.
struct Texts {
  char Message[errLast + 1][TextSize];
  char Heading[TextSize], Stopped[TextSize], Unknown[TextSize];
  char Utf8[256][4];

  Texts() {
    for (int i = 0; i <= errLast; ++i) Convert(Message[i], Source[i]);
    Convert(Heading, HeadingSource);
    Convert(Stopped, StoppedSource);
    Convert(Unknown, UnknownSource);
    for (int c = 0; c < 256; ++c) {
      const char byte = static_cast<char>(c);
      const std::string u = Cp866ToUtf8(std::string_view(&byte, 1));
      std::memcpy(Utf8[c], u.c_str(), u.size() + 1);
    }
  }

  static void Convert(char* to, const char* utf8) {
    const std::string s = Utf8ToCp866(utf8);
    std::memcpy(to, s.c_str(), s.size() + 1);
  }
};

const Texts texts;

// Set while an error screen is up: an error raised during it (a failing allocation while the
// key is awaited) writes its message on standard output alone and ends the program at once.
bool active = false;

// Writes code page 866 text to the text screen and, as UTF-8, to standard output, each
// through a buffer of its own.
class Screen {
public:
  explicit Screen(bool text) : Text(text) {}

  void Put(char c) {
    PutScreen(c);
    PutOutput(texts.Utf8[static_cast<unsigned char>(c)]);
  }
  void Put(const char* cp866) {
    while (*cp866) Put(*cp866++);
  }
  // A text that may come from a file: a control byte would act on the screen or the
  // terminal, so it is shown as \xHH.
  void PutText(const char* cp866) {
    for (; *cp866; ++cp866) {
      const unsigned char c = static_cast<unsigned char>(*cp866);
      if (c >= 0x20 && c != 0x7F)
        Put(*cp866);
      else
        PutEscape(c, true, true);
    }
  }
  // A name as the system gives it, UTF-8: on standard output as it is, on the screen in code
  // page 866. A control character, a byte that is no UTF-8, and on the screen a character
  // that code page 866 lacks, are shown as \xHH.
  void PutName(const char* utf8) {
    const std::string_view s(utf8);
    for (size_t i = 0, length; i < s.size(); i += length) {
      const long u = Utf8Character(s, i, length);
      const bool shown = u >= 0 && !IsControl(static_cast<char32_t>(u));
      const int c = shown ? UnicodeToCp866(static_cast<char32_t>(u)) : -1;
      if (c >= 0) {
        Put(static_cast<char>(c));
        continue;
      }
      for (size_t k = i; k < i + length; ++k)
        PutEscape(static_cast<unsigned char>(s[k]), true, !shown);
      if (shown)
        for (size_t k = i; k < i + length; ++k) PutOutput(s[k]);
    }
  }
  void PutNumber(int n) {
    char digits[12];
    int k = 0;
    unsigned long long u = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : n;
    do digits[k++] = static_cast<char>('0' + u % 10);
    while (u /= 10);
    if (n < 0) Put('-');
    while (k) Put(digits[--k]);
  }
  void Flush() {
    ScreenBuffer[ScreenCount] = 0;
    if (Text) TextWrite(ScreenBuffer);
    std::fwrite(OutputBuffer, 1, OutputCount, ErrorOutput);
    ScreenCount = OutputCount = 0;
  }

private:
  void PutScreen(char c) {
    ScreenBuffer[ScreenCount++] = c;
    if (ScreenCount == sizeof ScreenBuffer - 1) Flush();
  }
  void PutOutput(char c) {
    OutputBuffer[OutputCount++] = c;
    if (OutputCount == sizeof OutputBuffer) Flush();
  }
  void PutOutput(const char* utf8) {
    while (*utf8) PutOutput(*utf8++);
  }
  void PutEscape(unsigned char c, bool screen, bool output) {
    char escape[5];
    EscapeByte(c, escape);
    for (const char* e = escape; *e; ++e) {
      if (screen) PutScreen(*e);
      if (output) PutOutput(*e);
    }
  }

  bool Text;
  char ScreenBuffer[128];
  char OutputBuffer[512];
  size_t ScreenCount = 0, OutputCount = 0;
};

// Opens an error screen: text mode 3, which also clears the screen. Without a machine in
// charge (memory ran out while the first one was made) the message goes to standard output
// alone, as from within an error screen.
Screen Open(bool& nested) {
  nested = active || !MachineInCharge();
  active = true;
  if (!nested) {
    REGS r;
    r.ax = 0x0003;
    int10(r);
  }
  return Screen(!nested);
}

// The status of the error on the screen, for the break key while its key is awaited.
int stopping = 0;

int StopOnBreak() { std::exit(stopping); }

// Waits for one key. In a window the message is also on the terminal that started the
// program, so a key typed there counts too (unless the program runs in the terminal's
// background, where reading it would stop the program). Closing the window meanwhile ends
// the program with the error's status, not as the break key otherwise does.
void WaitForKey(int status) {
  stopping = status;
  ctrlbrk(StopOnBreak);
  Host& window = CurrentHost();
  if (window.HasWindow() && isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp()) {
    Host& terminal = CurrentMachine().Console;
    while (KeysWaiting() == 0) {
      window.Pump(true);
      terminal.Pump(false);
    }
  }
  getch();
}

[[noreturn]] void Stop(Screen& s, bool nested, int status) {
  s.Put("\n\n");
  s.Put(texts.Stopped);
  s.Put('\n');
  s.Flush();
  std::fflush(ErrorOutput);
  if (!nested && KeyCanCome()) {
    if (CurrentHost().CanWaitAnywhere())
      WaitForKey(status);
    else
      CurrentHost().ShowLast();
  }
  std::exit(status);
}

}  // namespace

namespace {

thread_local ErrorHandOver* handOver = nullptr;

}  // namespace

void HandErrorsOver(ErrorHandOver* to) { handOver = to; }

void error(int flag, const char* str) { error(flag, str, {}); }

namespace {

// The heading and the message of a numbered error, with `str` where the message embeds it,
// written by `embed`.
template <class Embed>
void PutMessage(Screen& s, int flag, const char* str, Embed embed) {
  s.Put(texts.Heading);
  s.PutNumber(flag);
  s.Put(" !\n\n");
  if (flag >= errFirst && flag <= errLast) {
    for (const char* p = texts.Message[flag]; *p; ++p) {
      if (*p != '\1')
        s.Put(*p);
      else if (str)
        embed(str);
    }
  } else if (str) {
    embed(str);
  } else {
    s.Put(texts.Unknown);
  }
}

}  // namespace

void error(int flag, const char* str, std::span<const char* const> list) {
  if (handOver) handOver->HandOver(flag, str);
  bool nested;
  Screen s = Open(nested);
  PutMessage(s, flag, str, [&s](const char* text) { s.PutText(text); });
  if (flag >= errFirst && flag <= errLast) {
    for (const char* word : list) {
      s.Put("\n  ");
      s.Put(word);
    }
  }
  Stop(s, nested, flag);
}

void FileError(int flag, const char* name, const char* cause) {
  if (handOver) handOver->HandOver(flag, name);
  bool nested;
  Screen s = Open(nested);
  PutMessage(s, flag, name, [&s](const char* text) { s.PutName(text); });
  if (cause) {
    s.Put('\n');
    s.PutName(cause);
  }
  Stop(s, nested, flag);
}

void error(const char* str) {
  if (handOver) handOver->HandOver(-1, str);
  bool nested;
  Screen s = Open(nested);
  if (str)
    s.PutText(str);
  else
    s.Put(texts.Unknown);
  Stop(s, nested, -1);
}

namespace {

thread_local int holding = 0;             // the HeldChecks alive
thread_local const char* held = nullptr;  // the first label of a check held back

}  // namespace

void _Check(const char* Str) {
  if (holding) {
    if (!held) held = Str;
    return;
  }
  if (heapcheck() == HEAP_CORRUPT) error(errHeapDamaged, Str);
}

void _CheckOlder(const char* Str) {
  if (heapcheckaside() == HEAP_CORRUPT) error(errHeapDamaged, Str);
}

HeldChecks::HeldChecks() { ++holding; }

HeldChecks::~HeldChecks() {
  if (--holding > 0 || !held) return;
  const char* label = held;
  held = nullptr;
  _Check(label);
}
