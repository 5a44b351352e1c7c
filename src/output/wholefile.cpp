#include "output/wholefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

FileCalls Calls = {fsync, renameat, write};

const char* const TemporaryPrefix = ".bokal-tmp-";

namespace {

// A name no other temporary file has had yet, most likely.
std::string TemporaryName() {
  static std::random_device random;
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = TemporaryPrefix;
  for (int i = 0; i < 12; ++i) name += digits[random() % (sizeof digits - 1)];
  return name;
}

}  // namespace

Folder::Folder(const std::string& path)
    : Fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), Path(path) {}

Folder::~Folder() {
  if (Fd >= 0) close(Fd);
}

bool Folder::Replaceable(const std::string& name) const {
  struct stat st;
  if (fstatat(Fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode);
}

bool Folder::StillThere() const {
  struct stat opened, named;
  return fstat(Fd, &opened) == 0 && stat(Path.c_str(), &named) == 0 &&
         opened.st_ino == named.st_ino && opened.st_dev == named.st_dev;
}

void Folder::RemoveLeftovers() const {
  const int fd = dup(Fd);
  if (fd < 0) return;
  DIR* d = fdopendir(fd);
  if (!d) {
    close(fd);
    return;
  }
  rewinddir(d);
  const size_t prefix = strlen(TemporaryPrefix);
  while (const dirent* e = readdir(d)) {
    if (strncmp(e->d_name, TemporaryPrefix, prefix) != 0) continue;
    const int t = openat(Fd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (t < 0) continue;
    // A writer holds its temporary locked; the file must still be the one under the name.
    struct stat opened, named;
    if (fstat(t, &opened) == 0 && S_ISREG(opened.st_mode) && flock(t, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(Fd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
        named.st_dev == opened.st_dev)
      unlinkat(Fd, e->d_name, 0);
    close(t);
  }
  closedir(d);
}

WholeFile::WholeFile(const Folder& folder) : In(folder) {
  if (In.Fd < 0) return;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName();
    const int fd =
        openat(In.Fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return;
    }
    // Another run may have taken the file for a leftover before it was locked.
    struct stat st;
    if (flock(fd, LOCK_EX) != 0 || fstat(fd, &st) != 0 || st.st_nlink == 0) {
      close(fd);
      continue;
    }
    F = fdopen(fd, "wb");
    if (!F) {
      close(fd);
      unlinkat(In.Fd, name.c_str(), 0);
      return;
    }
    Temporary = std::move(name);
    return;
  }
}

WholeFile::~WholeFile() { Discard(); }

void WholeFile::Discard() {
  if (!F) return;
  unlinkat(In.Fd, Temporary.c_str(), 0);
  fclose(F);
  F = nullptr;
}

bool WholeFile::Commit(const std::string& name) {
  if (!F) return false;
  bool ok = fflush(F) == 0 && !ferror(F) && Calls.Fsync(fileno(F)) == 0;
  ok = ok && In.Replaceable(name) &&
       Calls.Rename(In.Fd, Temporary.c_str(), In.Fd, name.c_str()) == 0;
  if (!ok) {
    Discard();
    return false;
  }
  fclose(F);
  F = nullptr;
  // The rename itself reaches the disk with the folder.
  Calls.Fsync(In.Fd);
  return true;
}
