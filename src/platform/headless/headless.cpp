/*
 * Feeds a queued script of input steps to the emulated machine, at most one step per Pump. The
 * queueing calls only append to Steps; Pump applies the step at Next, then holds back until Seen
 * reports that the program has noticed it. Applied marks that wait, and PollMark and IdleLeft, set
 * by Apply, tell Seen and Pump how long it lasts.
 */
#include "platform/headless/headless.h"

#include "platform/headless/png.h"
#include "platform/screenimage.h"

// OwnMachine must stay the first base class: bases are built in that order, and Host needs the
// finished machine.
HeadlessHost::HeadlessHost() : OwnMachine(true), Host(*Own) {}

HeadlessHost::HeadlessHost(Machine& pc) : OwnMachine(false), Host(pc) {}

void HeadlessHost::Key(uint8_t code) { Steps.push_back({Kind::Key, code, 0}); }

void HeadlessHost::ExtendedKey(uint8_t scan) { Steps.push_back({Kind::Key, 0, scan}); }

void HeadlessHost::Text(std::string_view cp866) {
  for (char c : cp866) Key(static_cast<uint8_t>(c));
}

void HeadlessHost::MoveMouse(int x, int y) { Steps.push_back({Kind::Move, x, y}); }

void HeadlessHost::Press(int button) { Steps.push_back({Kind::Press, button, 0}); }

void HeadlessHost::Release(int button) { Steps.push_back({Kind::Release, button, 0}); }

void HeadlessHost::SetKeyFlags(uint8_t flags) { Steps.push_back({Kind::Flags, flags, 0}); }

void HeadlessHost::Idle(int pumps) {
  // A count of 0 would make IdleLeft -1, which Seen never accepts, and the script would stall.
  if (pumps > 0) Steps.push_back({Kind::Idle, pumps, 0});
}

void HeadlessHost::WaitForGetch() { Steps.push_back({Kind::WaitForGetch, 0, 0}); }

void HeadlessHost::SetMouseInstalled(bool installed) { Pc.Mouse.Installed = installed; }

void HeadlessHost::SetScreenError(std::string why) { Why = std::move(why); }

bool HeadlessHost::SavePng(const std::string& path, std::string& why) const {
  return WritePng(path, ShownScreen(Pc), why);
}

const char* HeadlessHost::ScreenError() const { return Why.empty() ? nullptr : Why.c_str(); }

bool HeadlessHost::KeyCanCome() const {
  // Starts at Next, so a key already pushed to the keyboard does not count.
  for (size_t i = Next; i < Steps.size(); ++i)
    if (Steps[i].What == Kind::Key) return true;
  return false;
}

bool HeadlessHost::Seen(const Step& s) const {
  const MouseDriver& m = Pc.Mouse;
  const Keyboard& k = Pc.Keys;
  switch (s.What) {
    case Kind::Key: return k.Waiting() == 0;
    case Kind::Move: return !m.Installed || k.InGetch || m.Polls > PollMark;
    case Kind::Press:
    case Kind::Release:
      // An empty queue is not enough: the last change must also have been reported for its full
      // number of polls.
      return !m.Installed || k.InGetch || (m.Changes.empty() && m.Reported >= kPollsPerChange);
    case Kind::Flags: return k.InGetch || k.FlagReads > PollMark;
    case Kind::Idle: return IdleLeft == 0;
    case Kind::WaitForGetch: return k.InGetch;
  }
  return true;
}

void HeadlessHost::Apply(const Step& s) {
  switch (s.What) {
    case Kind::Key:
      if (s.A == 0)
        Pc.Keys.PushExtended(static_cast<uint8_t>(s.B));
      else
        Pc.Keys.Push(static_cast<uint8_t>(s.A));
      break;
    case Kind::Move:
      Pc.Mouse.Motion(s.A, s.B);
      // Marked when the move is applied, so only a later poll counts as seeing it.
      PollMark = Pc.Mouse.Polls;
      break;
    case Kind::Press:
    case Kind::Release: Pc.Mouse.Button(s.A, s.What == Kind::Press); break;
    case Kind::Flags:
      Pc.Keys.Flags = static_cast<uint8_t>(s.A);
      PollMark = Pc.Keys.FlagReads;
      break;
    case Kind::Idle:
      // Idle(3) sets 2 here; the next two pumps count down, and the fourth applies the following
      // step.
      IdleLeft = s.A - 1;  // this pump is the first that brings nothing
      break;
    case Kind::WaitForGetch: break;
  }
}

void HeadlessHost::Pump(bool) {
  if (Next > 0 && Applied) {
    if (IdleLeft > 0) {
      --IdleLeft;
      return;
    }
    if (!Seen(Steps[Next - 1])) return;
    Applied = false;
  }
  if (Next < Steps.size()) {
    Apply(Steps[Next++]);
    Applied = true;
  }
}
