#include "output/replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "output/temporaries.h"
#include "output/wholefile.h"

namespace {

// What happened under one name of the set.
struct Step {
  std::string Aside;   // where what stood under the name is kept
  bool Kept = false;   // something stood there and is kept aside
  bool Moved = false;  // by a rename, not a second link: the name was free meanwhile
  bool Put = false;    // the new file stands under the name
};

// The errors of linking on a file system that has no links, where a file is renamed aside.
bool WithoutLinks(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == EMLINK || error == ENOSYS;
}

const char* Place(int folder, const Placement& p, Step& s) {
  const char* name = p.Name.c_str();
  struct stat st;
  if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(st.st_mode)) return strerror(EEXIST);
    if (p.File && Calls.Link(folder, name, folder, s.Aside.c_str(), 0) == 0)
      s.Kept = true;
    else if ((!p.File || WithoutLinks(errno)) &&
             Calls.Rename(folder, name, folder, s.Aside.c_str()) == 0)
      s.Kept = s.Moved = true;
    else
      return strerror(errno);
  } else if (errno != ENOENT) {
    return strerror(errno);
  }
  if (p.File) {
    if (Calls.Rename(folder, p.File->Name().c_str(), folder, name) != 0) return strerror(errno);
    s.Put = true;
  }
  return nullptr;
}

// Puts back what stood under the names, the last first. These calls are not the ones that
// may fail: they undo what the others did.
void Undo(int folder, std::span<const Placement> set, const std::vector<Step>& steps) {
  for (size_t i = steps.size(); i-- > 0;) {
    const Step& s = steps[i];
    const char* name = set[i].Name.c_str();
    if (s.Put && !s.Kept)
      unlinkat(folder, name, 0);
    else if (s.Kept && (s.Put || s.Moved))
      renameat(folder, s.Aside.c_str(), folder, name);
    else if (s.Kept)
      unlinkat(folder, s.Aside.c_str(), 0);
  }
  fsync(folder);
}

}  // namespace

const char* PutInPlace(const Folder& folder, const FolderLock&, std::span<const Placement> set,
                       size_t& failed) {
  // Every name is made before the first change, which then allocates nothing more.
  std::vector<Step> steps(set.size());
  for (Step& s : steps) s.Aside = TemporaryName();
  HeldSignals held;
  const char* why = nullptr;
  for (failed = 0; failed < set.size(); ++failed)
    if ((why = Place(folder.Fd, set[failed], steps[failed]))) break;
  if (!why && Calls.Fsync(folder.Fd) != 0) why = strerror(errno);
  if (why) {
    Undo(folder.Fd, set, steps);
    return why;
  }
  for (size_t i = 0; i < set.size(); ++i) {
    if (steps[i].Kept) unlinkat(folder.Fd, steps[i].Aside.c_str(), 0);
    if (set[i].File) set[i].File->Placed();
  }
  return nullptr;
}
