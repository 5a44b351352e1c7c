#pragma once
// A set of files put in place together: the picture, its report, its PNG copy and the counter
// of one rendering, or one icon.
#include <cstddef>
#include <span>
#include <string>

class Folder;
class FolderLock;
class WholeFile;

// One file of a set: `File` is put in place as `Name`; without a file, what stands at `Name`
// is taken away as the set is put in place.
struct Placement {
  WholeFile* File;
  std::string Name;
};

// Puts the set in place in `folder`, whose lock is held: all of it, or as far as the file
// system allows none of it. What stood under the names is kept aside (as a second link to it
// where the file system has links) until the whole set is in place and the folder's entries
// are on the disk, and comes back when anything fails. The files must be flushed. The signals
// that end the program wait meanwhile. On failure, gives the system's reason, with the
// placement that failed in `failed` (the set's size for the folder's sync); null when the set
// is in place.
const char* PutInPlace(const Folder& folder, const FolderLock& lock, std::span<const Placement> set,
                       size_t& failed);
