#include "output/temporaries.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// A process has few temporary files at a time: a rendering four, a conversion one.
constexpr int Notes = 16;
constexpr size_t NameSize = 64;
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A note is written while claimed and read by a signal handler only once it is ready.
enum Phase { Free, Claimed, Ready };

struct Note {
  std::atomic<int> State{Free};
  pid_t Owner = 0;  // a child made by fork leaves its parent's files alone
  int Folder = -1;
  char Name[NameSize];
};

Note notes[Notes];

// How many hold the signals back, or Ending once a signal ends the program.
constexpr int Ending = -1;
std::atomic<int> holders{0};
std::atomic<int> heldBack{0};  // the signal that came while they were held, 0 for none

// Only calls that a signal handler may make.
void RemoveAll() {
  const pid_t self = getpid();
  for (Note& n : notes)
    if (n.State.load(std::memory_order_acquire) == Ready && n.Owner == self)
      unlinkat(n.Folder, n.Name, 0);
}

// Ends the program by `sig` as it would have ended without the handler, the files removed.
void EndBy(int sig) {
  RemoveAll();
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnSignal(int sig) {
  int expected = 0;
  if (holders.compare_exchange_strong(expected, Ending))
    EndBy(sig);
  else if (expected > 0)
    heldBack.store(sig);
  // Otherwise the program is being ended already.
}

void Install() {
  std::atexit(RemoveAll);
  for (int sig : EndingSignals) {
    struct sigaction now;
    // A signal that is ignored (as under nohup), or that another handler takes (the window
    // system's, which turns it into the break key), stays so.
    if (sigaction(sig, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) ||
        now.sa_handler != SIG_DFL)
      continue;
    struct sigaction mine = {};
    mine.sa_handler = OnSignal;
    sigemptyset(&mine.sa_mask);
    mine.sa_flags = SA_RESTART;
    sigaction(sig, &mine, nullptr);
  }
}

// The handlers, installed once, before the first file is noted or a signal is held back.
void Installed() {
  static std::once_flag installed;
  std::call_once(installed, Install);
}

}  // namespace

int NoteTemporary(int folder, const char* name) {
  Installed();
  if (strlen(name) >= NameSize) return -1;
  for (int i = 0; i < Notes; ++i) {
    int free = Free;
    if (!notes[i].State.compare_exchange_strong(free, Claimed)) continue;
    notes[i].Owner = getpid();
    notes[i].Folder = folder;
    strcpy(notes[i].Name, name);
    notes[i].State.store(Ready, std::memory_order_release);
    return i;
  }
  return -1;
}

void ForgetTemporary(int note) {
  if (note >= 0) notes[note].State.store(Free, std::memory_order_release);
}

HeldSignals::HeldSignals() {
  Installed();
  for (int n = holders.load();;) {
    // A signal is ending the program: it goes no further.
    if (n == Ending) {
      for (;;) pause();
    }
    if (holders.compare_exchange_weak(n, n + 1)) return;
  }
}

HeldSignals::~HeldSignals() {
  if (holders.fetch_sub(1) == 1)
    if (const int sig = heldBack.exchange(0)) OnSignal(sig);
}
