#pragma once
// A host drives the emulated PC: it turns the outside world's input into keys, mouse moves
// and button changes, and shows the card's current screen. The polling calls of the
// keyboard and the mouse pump the current host.
class Host {
public:
  virtual ~Host() = default;
  // Takes new input and redraws if due. `idle` is true when the poll found nothing for the
  // program, so a windowed host may wait a few milliseconds instead of spinning.
  virtual void Pump(bool idle) = 0;
  // Whether this host has a window from which keys can come.
  virtual bool HasWindow() const = 0;
  // Whether a key can ever come: from a window, a terminal or a script of input.
  virtual bool KeyCanCome() const = 0;
  // Why the graphics screen cannot be shown, or null when it can; initgraph fails with it.
  virtual const char* ScreenError() const = 0;
};

// The host in charge; the headless host when none was installed.
Host& CurrentHost();
// Puts `host` in charge (not owned); null puts the headless host back.
void InstallHost(Host* host);
