/*
 * Turns the user's desktop settings into a working folder: the path is read from user-dirs.dirs,
 * completed with the home folder, created and made current, so that later relative paths resolve
 * below it. The option is taken out of argv first, and its presence decides whether main changes
 * folder. No state is kept between calls; the environment and the settings file are read anew.
 */
#include "app/picturesfolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

constexpr const char* Option = "--pictures";
constexpr const char* Key = "XDG_PICTURES_DIR=";
constexpr const char* HomeWord = "$HOME";

std::string Home() {
  // An empty HOME counts as unset; the password database is asked then.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  const passwd* user = getpwuid(getuid());
  return user && user->pw_dir ? user->pw_dir : "/";
}

std::string WithoutEndSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The value of a line KEY="VALUE" of user-dirs.dirs, with its backslash escapes undone;
// empty for any other line.
std::string Value(const std::string& line) {
  const std::string key = Key;
  // The two extra characters are the quotes, so an empty value still passes here.
  if (line.compare(0, key.size(), key) != 0 || line.size() < key.size() + 2 ||
      line[key.size()] != '"')
    return "";
  std::string value;
  for (std::size_t i = key.size() + 1; i < line.size(); ++i) {
    if (line[i] == '"') return value;
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    value += line[i];
  }
  return "";  // no closing quote
}

}  // namespace

std::string PicturesFolder() {
  const std::string home = WithoutEndSlashes(Home());
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string dirs =
      (config && *config ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
  std::string pictures;
  std::ifstream in(dirs);
  for (std::string line; std::getline(in, line);)
    if (std::string value = Value(line); !value.empty()) pictures = value;  // the last one holds
  const std::string home_word = HomeWord;
  // The slash in the comparison keeps $HOMEWORK from matching; with home /home/u, $HOME/Bilder
  // becomes /home/u/Bilder.
  if (pictures == home_word || pictures.compare(0, home_word.size() + 1, home_word + "/") == 0)
    pictures = home + pictures.substr(home_word.size());
  pictures = WithoutEndSlashes(pictures);
  if (pictures.empty() || pictures[0] != '/' || pictures == home) pictures = home + "/Pictures";
  return pictures + "/bokal";
}

bool EnterPicturesFolder(std::string& why) {
  const std::string folder = PicturesFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!ec) std::filesystem::current_path(folder, ec);
  if (ec) why = "cannot work in " + folder + ": " + ec.message();
  return !ec;
}

bool TakePicturesOption(int& argc, char** argv) {
  int kept = argc > 0 ? 1 : 0;  // the program's name stays
  const int given = argc;
  for (int i = kept; i < given; ++i)
    if (std::string(argv[i]) != Option) argv[kept++] = argv[i];
  argc = kept;
  // Ends the shortened argv with null again; kept never exceeds given, so the slot exists.
  argv[argc] = nullptr;
  return kept != given;
}
