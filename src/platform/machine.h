#pragma once
// The emulated PC as one object: its video card with the BIOS, the graphics library's state,
// the mouse driver, the keyboard, the speaker, the clock and the size of its memory. Whoever
// runs the program makes one (the programs' entry points, a test) and hands it to its host.
// The DOS-shaped calls of the program (int10, int33, kbhit, putpixel, sound, delay, …) are
// forwarded to the machine in charge:
//
//   Machine pc;            // puts itself in charge until it is destroyed
//   HeadlessHost host(pc); // drives it until it is destroyed
//
// Machines nest: a machine made while another is in charge takes over, and its destruction
// gives the charge back. So do the hosts of one machine.
#include <cstddef>

#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/sound.h"
#include "platform/videocard.h"

// The memory of a machine, 4 MB as on a PC of the mid-1990s. The desktop with its windows
// open and a rendering hold about a third of a megabyte; a rendering alone, even of a
// tumbler with a hundred facets, a few tens of kilobytes.
inline constexpr std::size_t DefaultMemory = std::size_t(4) << 20;

class Machine {
public:
  // A machine just switched on, with a card of the given capabilities and `memory` bytes for
  // the program's heap (the heap's limit while the machine is in charge).
  explicit Machine(const VideoCard& card = VideoCard(), std::size_t memory = DefaultMemory);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Puts in a card with the given capabilities, all its state reset (mode 3, blank memory).
  void InstallCard(const VideoCard& capabilities);
  // The host driving the machine: the last one made for it that still lives, else the
  // terminal.
  Host& Driver() { return Drive ? *Drive : Console; }
  // Makes `host` the driver (null: the terminal) and returns the one before it.
  Host* SetDriver(Host* host);

  VideoCard Card;
  GraphicsLibrary Graphics;
  MouseDriver Mouse;
  Keyboard Keys;
  PcSpeaker Speaker;
  Clock Timer;
  std::size_t Memory;   // bytes
  ConsoleHost Console;  // the terminal, which drives a machine that has no other host

private:
  Host* Drive = nullptr;
  Machine* Previous;
};

// The machine in charge. Using the emulated PC without one is a programming error: the
// program ends with a message.
Machine& CurrentMachine();
// Whether a machine is in charge (not yet, while the first one is made).
bool MachineInCharge();
// The host that drives the machine in charge.
Host& CurrentHost();

// The memory size for the programs: BOKAL_MEMORY in megabytes (1 to 4095) when it is set,
// else DefaultMemory. A value that is not such a number ends the program with a message.
std::size_t MemoryFromEnvironment();
