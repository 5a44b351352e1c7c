#include "output/wholefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

#include "output/temporaries.h"
#include "platform/codepage.h"

FileCalls Calls = {fsync, renameat, linkat, write};

const char* const TemporaryPrefix = ".bokal-tmp-";

namespace {

// A temporary's name: the prefix, the number of its process, '-' and this many letters or
// digits drawn at random.
constexpr size_t RandomLength = 12;
constexpr char Letters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr size_t LongestNumber = 10;  // of a process

// How long a run waits for a folder's lock before it says that it waits.
constexpr auto LongWait = std::chrono::seconds(1);

constexpr const char* NotRegular = "not a regular file";

// The process whose temporary the name is; 0 when the name is not in the temporaries' form.
pid_t OwnerOf(std::string_view name) {
  if (!IsTemporaryName(name)) return 0;
  name.remove_prefix(strlen(TemporaryPrefix));
  const size_t dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > LongestNumber || name[0] == '0' ||
      name.size() != dash + 1 + RandomLength)
    return 0;
  long long pid = 0;
  for (size_t i = 0; i < dash; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  if (name.substr(dash + 1).find_first_not_of(Letters) != std::string_view::npos) return 0;
  return pid <= INT32_MAX ? pid_t(pid) : 0;
}

bool Runs(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

bool IsTemporaryName(std::string_view name) { return name.starts_with(TemporaryPrefix); }

std::string TemporaryName() {
  static std::random_device random;
  std::string name = TemporaryPrefix + std::to_string(getpid()) + "-";
  for (size_t i = 0; i < RandomLength; ++i) name += Letters[random() % (sizeof Letters - 1)];
  return name;
}

Folder::Folder(const std::string& path)
    : Fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), Path(path) {
  if (Fd < 0) Error = errno;
}

Folder::~Folder() {
  if (Fd >= 0) close(Fd);
}

const char* Folder::NotReplaceable(const std::string& name) const {
  struct stat st;
  if (fstatat(Fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? nullptr : strerror(errno);
  if (!S_ISREG(st.st_mode)) return NotRegular;
  if (faccessat(Fd, name.c_str(), W_OK, AT_EACCESS) != 0) return strerror(errno);
  return nullptr;
}

bool Folder::StillThere() const {
  struct stat opened, named;
  return fstat(Fd, &opened) == 0 && stat(Path.c_str(), &named) == 0 &&
         opened.st_ino == named.st_ino && opened.st_dev == named.st_dev;
}

bool Folder::OfDevices() const {
  char* real = realpath(Path.c_str(), nullptr);
  if (!real) return false;
  const std::string_view r(real);
  const bool devices = r == "/dev" || r.starts_with("/dev/");
  free(real);
  return devices;
}

void Folder::RemoveLeftovers(const FolderLock&) const {
  const int fd = dup(Fd);
  if (fd < 0) return;
  DIR* d = fdopendir(fd);
  if (!d) {
    close(fd);
    return;
  }
  rewinddir(d);
  while (const dirent* e = readdir(d)) {
    const pid_t owner = OwnerOf(e->d_name);
    if (owner == 0 || Runs(owner)) continue;
    const int t = openat(Fd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (t < 0) continue;
    // No writer holds it, and it is still the file under the name.
    struct stat opened, named;
    if (fstat(t, &opened) == 0 && S_ISREG(opened.st_mode) && flock(t, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(Fd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
        named.st_dev == opened.st_dev)
      unlinkat(Fd, e->d_name, 0);
    close(t);
  }
  closedir(d);
}

FolderLock::FolderLock(const Folder& folder) : Fd(folder.Fd) {
  // A folder that cannot be locked still gets its files; only the runs may then meet.
  if (Fd < 0 || flock(Fd, LOCK_EX | LOCK_NB) == 0) return;
  // Another run holds it, and lets go in a moment; one that does not (stopped, say) is
  // waited for all the same, but the user learns why nothing happens.
  // (A plain thread and condition variable: the web build's library has no std::jthread.)
  std::mutex m;
  std::condition_variable woken;
  bool locked = false;
  std::thread teller([&] {
    std::unique_lock lock(m);
    if (!woken.wait_for(lock, LongWait, [&] { return locked; }))
      fprintf(stderr, "bokal: '%s' is locked by another program; waiting for it\n",
              Printable(folder.Path).c_str());
  });
  while (flock(Fd, LOCK_EX) != 0 && errno == EINTR) continue;
  {
    std::lock_guard hold(m);
    locked = true;
  }
  woken.notify_one();
  teller.join();
}

FolderLock::~FolderLock() {
  if (Fd >= 0) flock(Fd, LOCK_UN);
}

WholeFile::WholeFile(const Folder& folder) : In(folder) {
  if (In.Fd < 0) {
    Error = In.Error;
    return;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName();
    int fd, failure = 0;
    {
      // A signal that ended the program between making the file and noting it would leave
      // the file behind.
      HeldSignals hold;
      fd = openat(In.Fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd >= 0) {
        Temporary = std::move(name);
        Note = NoteTemporary(In.Fd, Temporary.c_str());
      } else {
        failure = errno;
      }
    }
    if (fd < 0) {
      if (failure == EEXIST) continue;
      Error = failure;
      return;
    }
    // Locked while its writer lives. Another run may have taken it for a leftover before.
    struct stat st;
    if (flock(fd, LOCK_EX) != 0 || fstat(fd, &st) != 0 || st.st_nlink == 0) {
      close(fd);
      Discard();
      continue;
    }
    F = fdopen(fd, "wb");
    if (!F) {
      Error = errno;
      close(fd);
      Discard();
    }
    return;
  }
  Error = EEXIST;
}

WholeFile::~WholeFile() { Discard(); }

const char* WholeFile::Write() {
  if (!F) return strerror(Error ? Error : EBADF);
  // A write that failed earlier fails again as the buffer is written out, with its reason.
  errno = 0;
  if (fflush(F) != 0 || ferror(F)) return strerror(errno ? errno : EIO);
#ifdef __linux__
  // Only a start (a call of Linux alone), which the sync does itself where there is none.
  sync_file_range(fileno(F), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  return nullptr;
}

const char* WholeFile::Sync() {
  if (!F) return strerror(Error ? Error : EBADF);
  if (Calls.Fsync(fileno(F)) != 0) return strerror(errno);
  return nullptr;
}

void WholeFile::WriteInPiecesOf(std::size_t bytes) {
  if (!F) return;
  std::unique_ptr<char, Release> room(static_cast<char*>(std::malloc(bytes)));
  if (room && setvbuf(F, room.get(), _IOFBF, bytes) == 0) Buffer = std::move(room);
}

const char* WholeFile::Flush() {
  if (const char* why = Write()) return why;
  return Sync();
}

void WholeFile::Placed() {
  ForgetTemporary(Note);
  Note = -1;
  Temporary.clear();
  if (F) fclose(F);
  F = nullptr;
}

void WholeFile::Discard() {
  if (!Temporary.empty()) unlinkat(In.Fd, Temporary.c_str(), 0);
  Placed();
}
