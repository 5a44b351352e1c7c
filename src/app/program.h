#pragma once
// The program's frame: its entry, the graphics start-up and the two emergency hooks.

// What the program does from its start to its end: installs the allocation-failure hook,
// starts the one Application, installs the break-key hook, reads the switch from the
// command line, runs the event loop and deletes the application. Returns the exit status.
// `threads` trace each picture. `setUp`, when given, sees the application once it has
// started, before its event loop.
class Application;
int Program(int argc, char* argv[], int threads, void (*setUp)(Application&) = nullptr);
// Live window dragging (fSpeed = 1) when a word of the command line contains a lower-case
// s. The program's own path, the first word, is read as DOS gives it: in upper case.
void ScanSwitch(int argc, char* argv[]);
// Opens the graphics library in 640x480 with 16 colours; a failure is error 2.
void GrInit();
// Allocation failed: error 4.
[[noreturn]] void MemoryHandler();
// The break key: releases the mouse pointer and the graphics, checks the heap and ends
// the program with status 0.
int CtrlBreakHandler();
