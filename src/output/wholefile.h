#pragma once
// Files that appear whole or not at all. Each is written to a temporary file of its own in
// the folder of its name, made afresh (never through a link), and put in place under its
// name once it is complete (output/replacement.h). A temporary's name carries the number of
// the process that made it, and the file stays locked while its writer lives, so that one
// left by a killed run is told apart from everything else and removed by a later run.
#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

// The calls by which files reach the disk and get their names. Tests replace one of them to
// make it fail; the program itself never changes them.
struct FileCalls {
  int (*Fsync)(int fd);
  int (*Rename)(int fromFolder, const char* from, int toFolder, const char* to);
  int (*Link)(int fromFolder, const char* from, int toFolder, const char* to, int flags);
  ssize_t (*Write)(int fd, const void* bytes, size_t size);
};
extern FileCalls Calls;

// The name with which every temporary file begins.
extern const char* const TemporaryPrefix;
// Whether `name` begins as a temporary file's name does: no output may be named so.
bool IsTemporaryName(std::string_view name);

class FolderLock;

// An open folder, by which files are made and renamed relative to it: a link or a rename of
// the folder's name can never send them elsewhere.
class Folder {
public:
  int Fd = -1;       // -1 when the folder could not be opened
  int Error = 0;     // why not, an errno value
  std::string Path;  // as it was opened

  explicit Folder(const std::string& path);
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // Why `name` in the folder may not be replaced, null when it may: it is missing, or a
  // regular file that this user may write. A link, a folder, a FIFO, a device or a socket
  // is never replaced.
  const char* NotReplaceable(const std::string& name) const;
  // Whether the folder still stands at its path: not removed or renamed meanwhile.
  bool StillThere() const;
  // Whether the folder is /dev or lies below it: no file of the program goes among devices.
  bool OfDevices() const;
  // Removes the temporary files of runs that ended without removing them: names in the form
  // that the program gives them, of a process that no longer runs, regular files that no
  // writer holds. Only under the folder's lock, which a run holds while it puts files in
  // place, so that no run's files are taken while it moves them.
  void RemoveLeftovers(const FolderLock& held) const;
};

// Holds a folder locked against the other runs while it lives. A lock that another run keeps
// longer than a moment is waited for, and standard error says so.
class FolderLock {
public:
  explicit FolderLock(const Folder& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

private:
  int Fd;
};

class WholeFile {
public:
  FILE* F = nullptr;  // the temporary file, open for writing; null when it cannot be made
  int Error = 0;      // why not, an errno value

  explicit WholeFile(const Folder& folder);
  // Removes the temporary file unless it was put in place.
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // Writes out what is buffered and sends it on its way to the disk without waiting for it:
  // files written so one after the other are then synced at about the cost of one. The
  // system's reason when that failed, else null.
  const char* Write();
  // Waits until the file is on the disk. The system's reason when that failed, else null.
  const char* Sync();
  // Write, then Sync.
  const char* Flush();
  // Before the first write: what is written goes to the system in pieces of `bytes`, where
  // the memory for them is there; a large file written a little at a time takes fewer calls.
  void WriteInPiecesOf(std::size_t bytes);
  // The temporary file's name in its folder.
  const std::string& Name() const { return Temporary; }
  // The file stands under its own name now: there is no temporary to remove any more.
  void Placed();
  // Removes the temporary file now.
  void Discard();

private:
  struct Release {
    void operator()(char* p) const { std::free(p); }
  };
  const Folder& In;
  std::string Temporary;
  int Note = -1;  // of the temporary files of the process
  // F's buffer when it has one of its own: from the C library, as F's own buffer would be,
  // not from the machine's memory. Closed with F before it goes.
  std::unique_ptr<char, Release> Buffer;
};

// A name that no file of the folder has, in the temporaries' form, for a file kept aside.
std::string TemporaryName();
