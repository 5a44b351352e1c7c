#pragma once
// Files that appear whole or not at all. Each is written to a temporary file of its own in
// the folder of its name, made afresh (never through a link), and renamed into place once it
// is complete. A temporary stays locked while its writer lives, so that one left by a killed
// run is told apart and removed by the next run.
#include <sys/types.h>

#include <cstdio>
#include <string>

// The calls by which files reach the disk and get their names. Tests replace one of them to
// make it fail; the program itself never changes them.
struct FileCalls {
  int (*Fsync)(int fd);
  int (*Rename)(int fromFolder, const char* from, int toFolder, const char* to);
  ssize_t (*Write)(int fd, const void* bytes, size_t size);
};
extern FileCalls Calls;

// The name with which every temporary file begins.
extern const char* const TemporaryPrefix;

// An open folder, by which files are made and renamed relative to it: a link or a rename of
// the folder's name can never send them elsewhere.
class Folder {
public:
  int Fd = -1;  // -1 when the folder could not be opened

  std::string Path;  // as it was opened

  explicit Folder(const std::string& path);
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // Whether `name` in the folder may be replaced: missing or a regular file. A link, a
  // folder, a FIFO, a device or a socket is not replaced.
  bool Replaceable(const std::string& name) const;
  // Whether the folder still stands at its path: not removed or renamed meanwhile.
  bool StillThere() const;
  // Removes the temporary files that no living writer holds.
  void RemoveLeftovers() const;
};

class WholeFile {
public:
  FILE* F = nullptr;  // the temporary file, open for writing; null when it cannot be made

  explicit WholeFile(const Folder& folder);
  // Removes the temporary file unless it was put in place.
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // Flushes the file to the disk and renames it to `name` in its folder. False when any of
  // that failed; the temporary file is then removed and what stood at `name` stays.
  bool Commit(const std::string& name);
  // Removes the temporary file now.
  void Discard();

private:
  const Folder& In;
  std::string Temporary;
};
