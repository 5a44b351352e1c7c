#pragma once
// A host drives an emulated PC (machine.h): it turns the outside world's input into keys,
// mouse moves and button changes, and shows the card's current screen. The polling calls of
// the keyboard and the mouse pump the host of the machine in charge.
#include <string>

class Machine;

// The host of the machine in charge shows the screen at once and takes the input that came
// until then (Host::ShowNow): what the program drops afterwards was made before the user saw
// the screen.
void ShowScreenNow();

class Host {
public:
  // Drives `pc` from now on; the destructor gives it back to the host that drove it before.
  explicit Host(Machine& pc);
  virtual ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Takes new input and redraws if due. `idle` is true when the poll found nothing for the
  // program, so a windowed host may wait a few milliseconds instead of spinning.
  virtual void Pump(bool idle) = 0;
  // Shows the screen as it is now at once, without waiting for the next frame, then takes the
  // input that came until then. A host without a window only takes the input.
  virtual void ShowNow() { Pump(false); }
  // Whether this host has a window from which keys can come.
  virtual bool HasWindow() const = 0;
  // Whether a key can ever come: from a window, a terminal or a script of input.
  virtual bool KeyCanCome() const = 0;
  // Why the graphics screen cannot be shown, or null when it can; initgraph fails with it.
  virtual const char* ScreenError() const = 0;
  // Whether someone can hear the speaker; where no one can, a beep costs no time.
  virtual bool HasSpeaker() const = 0;
  // Whether the program can wait for a key anywhere, also in the midst of a rendering's
  // tracing. A page cannot: its waits hand control back to the browser, which only the code
  // built for it can do, and the tracer's is not (it runs at full speed so). There an error's
  // message ends the program without waiting for its key, shown by ShowLast.
  virtual bool CanWaitAnywhere() const { return true; }
  // Shows the screen as it is now without taking input or waiting: the last one before the
  // program ends.
  virtual void ShowLast() {}
  // The program's delay: sleeps. A host that must hand control back to its surroundings
  // while the program waits (a browser page) waits its own way.
  virtual void Wait(unsigned milliseconds);

  Machine& Pc;

protected:
  // A host that stands by without taking over: the machine's own terminal.
  struct StandBy {};
  Host(Machine& pc, StandBy) : Pc(pc), Driving(false) {}

private:
  Host* Before = nullptr;
  bool Driving = true;
};

// The host of a machine without a window: its keys come from the terminal when standard
// input is one, typed in UTF-8 and delivered a line at a time.
class ConsoleHost : public Host {
public:
  explicit ConsoleHost(Machine& pc) : Host(pc, StandBy()) {}

  void Pump(bool idle) override;
  bool HasWindow() const override { return false; }
  bool KeyCanCome() const override;
  const char* ScreenError() const override { return nullptr; }
  bool HasSpeaker() const override { return false; }

private:
  std::string Pending;  // bytes of a character not yet complete
  double LastPoll = -1;
};
