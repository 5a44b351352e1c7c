#pragma once
// Where a launch from the desktop's menu keeps its pictures: a folder bokal in the user's
// pictures folder, the one that `xdg-user-dir PICTURES` names, else ~/Pictures. There the
// program works as from a terminal, with PICT/ below the current folder.
#include <string>

// The folder, from the user's user-dirs.dirs (in $XDG_CONFIG_HOME, else ~/.config), whose
// XDG_PICTURES_DIR is "$HOME/…" or an absolute path; one that is missing, or is the home
// folder itself (which the file says for no pictures folder), gives ~/Pictures.
std::string PicturesFolder();

// Makes the folder when it is missing and makes it the current folder; false, with why,
// when either fails.
bool EnterPicturesFolder(std::string& why);

// Takes the option --pictures out of the command line; whether it was there.
bool TakePicturesOption(int& argc, char** argv);
