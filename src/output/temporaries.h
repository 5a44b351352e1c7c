#pragma once
// The temporary files of this process that are not yet in place. They are removed when the
// process ends by itself (a numbered error, the break key: both go through exit) and when
// SIGINT, SIGTERM or SIGHUP end it; a process killed otherwise leaves them to the next run,
// which can tell them apart by the process number in their names.

// Notes the temporary file `name` in the folder open as `folder`; the name must stay valid
// until the file is forgotten. Gives the note's number, -1 when no more can be noted.
int NoteTemporary(int folder, const char* name);
// The file of note `note` is in place or removed: nothing to remove any more.
void ForgetTemporary(int note);

// Holds back the signals that end the program while it lives, so that files are put in place
// whole or not at all: such a signal that comes meanwhile ends the program afterwards.
class HeldSignals {
public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
};
