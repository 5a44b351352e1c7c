#include "app/datafolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

std::vector<std::string> DataFolders;

std::string FindDataFolder() {
  std::error_code ec;
  if (std::filesystem::is_regular_file("wins.dat", ec)) return ".";
  for (const std::string& folder : DataFolders)
    if (std::filesystem::is_regular_file(std::filesystem::path(folder) / "wins.dat", ec))
      return folder;
  return ".";
}

InFolder::InFolder(const std::string& folder) {
  if (folder == ".") return;
  // A handle that needs no right to read the folder, so that the way back is always open.
  Back = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (Back >= 0 && chdir(folder.c_str()) != 0) {
    close(Back);
    Back = -1;
  }
}

InFolder::~InFolder() {
  if (Back < 0) return;
  if (fchdir(Back) != 0) std::perror("bokal: cannot go back to the working folder");
  close(Back);
}
