// The machine in charge, and the DOS-shaped calls of the program, each forwarded to it.
#include "platform/machine.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/codepage.h"
#include "platform/heap.h"
#include "platform/textscreen.h"

namespace {
// Keeps the live machines in a chain, the newest in charge, and sends the program's global calls
// to that one. Making a Machine resets its video card, puts it at the head and sets the heap limit
// to its memory; ending it hands the charge back. The forwarding calls look the machine up anew
// each time, so a change of machine takes effect at the next call. Input and waiting go on from
// there to the machine's host, which SetDriver exchanges.
Machine* current = nullptr;
}  // namespace

// Previous takes the old head in the initializer list, before the body overwrites current; the
// destructor needs it to restore that machine.
Machine::Machine(const VideoCard& card, std::size_t memory)
    : Graphics(*this),
      Mouse(*this),
      Keys(*this),
      Memory(memory),
      Console(*this),
      Previous(current) {
  InstallCard(card);
  current = this;
  SetHeapLimit(Memory);
}

Machine::~Machine() {
  // Machines end in the reverse order of their making; one that ends early leaves the chain.
  if (current == this) {
    current = Previous;
  } else {
    // With A, B and C made in that order, ending B finds C, whose Previous is B, and points it at
    // A. C stays in charge, and ending C later restores A, not the dead B.
    for (Machine* m = current; m; m = m->Previous)
      if (m->Previous == this) m->Previous = Previous;
  }
  // The limit follows whichever machine is now in charge; after the last one ends there is none.
  SetHeapLimit(current ? current->Memory : HeapUnlimited);
}

void Machine::InstallCard(const VideoCard& capabilities) {
  Card.HasVbe = capabilities.HasVbe;
  Card.VbeVersion = capabilities.VbeVersion;
  Card.MemoryBlocks = capabilities.MemoryBlocks;
  Card.Modes = capabilities.Modes;
  Card.ModeListInBlock = capabilities.ModeListInBlock;
  // A block is 64 KB, so 16 blocks give 1,048,576 bytes; the count is widened first so that the
  // product is computed in size_t.
  Card.Memory = VideoMemory(std::size_t(Card.MemoryBlocks) * 65536);
  Card.Vga.assign(640 * 480, 0);
  Card.Bank = 0;
  Card.Rom.clear();
  Card.LastBlock = nullptr;
  ++Card.Changes;  // a host sees the new card as a change
  REGS r;          // text mode 3: a blank screen, the cursor at the top left
  // The high byte 0 is the BIOS's set-mode function, the low byte the mode. It runs last, on the
  // card's new memory and bank.
  r.ax = 0x0003;
  Card.Int10(r);
}

// Returns the host that drove before, which a Host keeps and puts back when it ends; nested hosts
// must therefore end in reverse order.
Host* Machine::SetDriver(Host* host) {
  Host* before = Drive;
  Drive = host;
  return before;
}

Machine& CurrentMachine() {
  // The result is a reference, so there is no null to return: a caller that may run without a
  // machine asks MachineInCharge first.
  if (!current) {
    std::fputs("the emulated PC was used with no Machine in charge\n", stderr);
    std::abort();
  }
  return *current;
}

bool MachineInCharge() { return current != nullptr; }

Host& CurrentHost() { return CurrentMachine().Driver(); }

void ShowScreenNow() { CurrentHost().ShowNow(); }

std::size_t MemoryFromEnvironment() {
  const char* text = std::getenv("BOKAL_MEMORY");
  if (!text) return DefaultMemory;
  char* end = nullptr;
  const unsigned long megabytes = std::strtoul(text, &end, 10);
  // "64" passes; "64M" stops at the M, and an empty text has no digits. "-1" wraps to a huge
  // number and fails the upper bound.
  if (end == text || *end || megabytes < 1 || megabytes > 4095) {
    std::fprintf(stderr, "BOKAL_MEMORY must be the memory in megabytes, 1 to 4095: '%s'\n",
                 Printable(text).c_str());
    std::exit(2);
  }
  // The bound of 4095 keeps the byte count below 2^32, so the shift also fits a 32-bit size_t.
  return std::size_t(megabytes) << 20;
}

// The video card and its BIOS.
VideoCard& Card() { return CurrentMachine().Card; }
void InstallCard(const VideoCard& capabilities) { CurrentMachine().InstallCard(capabilities); }
void int10(REGS& r) { CurrentMachine().Card.Int10(r); }
const void* RealPointer(uint32_t farPointer) {
  return CurrentMachine().Card.RealPointer(farPointer);
}
void pokeb(uint16_t segment, uint16_t offset, uint8_t value) {
  CurrentMachine().Card.Poke(segment, offset, value);
}
void pokebytes(uint16_t segment, uint16_t offset, const uint8_t* bytes, std::size_t count) {
  CurrentMachine().Card.PokeBytes(segment, offset, bytes, count);
}
uint8_t peekb(uint16_t segment, uint16_t offset) {
  return CurrentMachine().Card.Peek(segment, offset);
}
void TextWrite(const char* cp866) { CurrentMachine().Card.TextWrite(cp866); }

// DOS: the handlers this machine has are the video BIOS, DOS itself and the mouse driver.
uint32_t getvect(int n) {
  switch (n) {
    case 0x10: return 0xF000F065u;
    case 0x21: return 0x00A01460u;
    // Without a mouse the vector reads 0, as for a number that has no handler.
    case 0x33: return CurrentMachine().Mouse.Installed ? 0xC8000010u : 0;
    default: return 0;
  }
}

// The graphics library.
namespace {
GraphicsLibrary& Graphics() { return CurrentMachine().Graphics; }
}  // namespace

void initgraph(int* driver, int* mode, const char* /*path: the driver is linked in*/) {
  Graphics().InitGraph(driver, mode);
}
int graphresult() { return Graphics().GraphResult(); }
const char* grapherrormsg(int code) { return Graphics().GraphErrorMsg(code); }
void closegraph() { Graphics().CloseGraph(); }
void setgraphmode(int mode) { Graphics().SetGraphMode(mode); }
void cleardevice() { Graphics().ClearDevice(); }
void setcolor(int color) { Graphics().SetColor(color); }
int getcolor() { return Graphics().GetColor(); }
void setfillstyle(int /*pattern: every fill is solid*/, int color) {
  Graphics().SetFillStyle(color);
}
void setwritemode(int mode) { Graphics().SetWriteMode(mode); }
void setlinestyle(int style, unsigned pattern, int /*thickness: always one pixel*/) {
  Graphics().SetLineStyle(style, pattern);
}
void line(int x1, int y1, int x2, int y2) { Graphics().Line(x1, y1, x2, y2); }
void rectangle(int left, int top, int right, int bottom) {
  Graphics().Rectangle(left, top, right, bottom);
}
void bar(int left, int top, int right, int bottom) { Graphics().Bar(left, top, right, bottom); }
void putpixel(int x, int y, int color) { Graphics().PutPixel(x, y, color); }
unsigned getpixel(int x, int y) { return Graphics().GetPixel(x, y); }
// Accepted and ignored: text drawing does not change with it.
void settextstyle(int /*font*/, int /*direction*/, int /*size*/) {}
void settextjustify(int horizontal, int vertical) {
  Graphics().SetTextJustify(horizontal, vertical);
}
void outtextxy(int x, int y, const char* text) { Graphics().OutTextXY(x, y, text); }
void putimage(int x, int y, const void* image, unsigned size, int op) {
  Graphics().PutImage(x, y, image, size, op);
}

// The mouse driver.
void int33(REGS& r) { CurrentMachine().Mouse.Int33(r); }
const MouseDriver& Mouse() { return CurrentMachine().Mouse; }
void MouseMotion(int x, int y) { CurrentMachine().Mouse.Motion(x, y); }
void MouseButton(int button, bool down) { CurrentMachine().Mouse.Button(button, down); }
void ForgetButtonChanges() { CurrentMachine().Mouse.ForgetChanges(); }

// The keyboard.
int kbhit() { return CurrentMachine().Keys.Hit(); }
// Does not return when the buffer is empty and the host can deliver no key: Get then ends the
// program with status 255.
int getch() { return CurrentMachine().Keys.Get(); }
uint8_t BiosKeyFlags() { return CurrentMachine().Keys.ReadFlags(); }
bool KeyCanCome() { return CurrentMachine().Keys.KeyCanCome(); }
// The hook belongs to the machine now in charge; one made later starts without a hook.
void ctrlbrk(int (*handler)()) { CurrentMachine().Keys.Hook = handler; }
void PushKey(uint8_t code) { CurrentMachine().Keys.Push(code); }
void PushExtendedKey(uint8_t scan) { CurrentMachine().Keys.PushExtended(scan); }
int KeysWaiting() { return CurrentMachine().Keys.Waiting(); }
void SetBiosKeyFlags(uint8_t flags) { CurrentMachine().Keys.Flags = flags; }
uint32_t BiosKeyFlagReads() { return CurrentMachine().Keys.FlagReads; }
// Counts bytes, not keystrokes: an extended key is read as 0 and its scan code, and adds two.
uint32_t KeyReads() { return CurrentMachine().Keys.Reads; }
bool WaitingInGetch() { return CurrentMachine().Keys.InGetch; }
void BreakKey() { CurrentMachine().Keys.Break(); }

// The speaker and the clock.
void sound(unsigned frequency) { CurrentMachine().Speaker.Tone = frequency; }
void nosound() { CurrentMachine().Speaker.Tone = 0; }
unsigned SpeakerFrequency() { return CurrentMachine().Speaker.Tone; }
void delay(unsigned milliseconds) {
  Machine& pc = CurrentMachine();
  // While a tone is set, a host without a speaker skips the wait: under ConsoleHost, sound(440)
  // and delay(200) return at once, but after nosound the same delay waits its 200 milliseconds.
  if (pc.Speaker.Tone && !pc.Driver().HasSpeaker()) return;
  pc.Driver().Wait(milliseconds);
}
double ClockSeconds() { return CurrentMachine().Timer.Seconds(); }
