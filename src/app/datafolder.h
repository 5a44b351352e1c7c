#pragma once
// Where the program's data lies: wins.dat and the icon files that it names beside it.
#include <string>
#include <vector>

// The folders searched for wins.dat after the current one, in this order.
extern std::vector<std::string> DataFolders;

// The folder of wins.dat: "." when the current folder holds it, else the first of
// DataFolders that does, else "." (where the window manager then misses it).
std::string FindDataFolder();

// Stands in `folder` while it lives, then goes back to the folder it was in; "." stays.
class InFolder {
public:
  explicit InFolder(const std::string& folder);
  ~InFolder();
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

private:
  int Back = -1;  // the folder to go back to, open; -1 when it stayed
};
