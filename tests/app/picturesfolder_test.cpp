// Where a launch from the menu keeps its pictures: the user's pictures folder as
// user-dirs.dirs names it, else ~/Pictures, with a folder bokal in it, made when needed.
#include "app/picturesfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

namespace fs = std::filesystem;

// HOME and XDG_CONFIG_HOME below the test's folder; both given back afterwards.
class PicturesFolderTest : public AppFolderTest {
protected:
  void SetUp() override {
    AppFolderTest::SetUp();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
      if (const char* value = std::getenv(name)) Saved.emplace_back(name, value);
    Home = (fs::current_path() / "мой дом").string();
    fs::create_directories(Home + "/.config");
    setenv("HOME", Home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    for (const auto& [name, value] : Saved) setenv(name.c_str(), value.c_str(), 1);
    AppFolderTest::TearDown();
  }
  void Dirs(const std::string& text, const std::string& folder = "") {
    std::ofstream(folder.empty() ? Home + "/.config/user-dirs.dirs" : folder + "/user-dirs.dirs")
        << text;
  }

  std::string Home;
  std::vector<std::pair<std::string, std::string>> Saved;
};

TEST_F(PicturesFolderTest, AsUserDirsNamesItElseTheHomesPictures) {
  struct Case {
    const char* Dirs;    // the text of user-dirs.dirs, nullptr for no file
    const char* Folder;  // the folder expected, $H for the home folder
  };
  const Case cases[] = {
      {nullptr, "$H/Pictures/bokal"},
      {"XDG_PICTURES_DIR=\"$HOME/Изображения\"\n", "$H/Изображения/bokal"},
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"/srv/photos/my pics/\"\n",
       "/srv/photos/my pics/bokal"},
      {"XDG_PICTURES_DIR=\"$HOME/with \\\"quotes\\\"\"\n", "$H/with \"quotes\"/bokal"},
      {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "$H/b/bokal"},
      // The home folder itself says there is no pictures folder.
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", "$H/Pictures/bokal"},
      {"XDG_PICTURES_DIR=\"$HOME\"", "$H/Pictures/bokal"},
      // What the file may not hold: a relative path, no quotes, a quote not closed.
      {"XDG_PICTURES_DIR=\"Pictures\"\n", "$H/Pictures/bokal"},
      {"XDG_PICTURES_DIR=\"$HOMEPAGE/x\"\n", "$H/Pictures/bokal"},
      {"XDG_PICTURES_DIR=$HOME/Bilder\n", "$H/Pictures/bokal"},
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\n", "$H/Pictures/bokal"},
      {"", "$H/Pictures/bokal"},
  };
  for (const Case& c : cases) {
    fs::remove(Home + "/.config/user-dirs.dirs");
    if (c.Dirs) Dirs(c.Dirs);
    std::string expected = c.Folder;
    if (expected.rfind("$H", 0) == 0) expected = Home + expected.substr(2);
    EXPECT_EQ(PicturesFolder(), expected) << (c.Dirs ? c.Dirs : "no user-dirs.dirs");
  }
}

TEST_F(PicturesFolderTest, UserDirsIsReadFromXdgConfigHome) {
  Dirs("XDG_PICTURES_DIR=\"$HOME/ignored\"\n");
  fs::create_directories("config");
  Dirs("XDG_PICTURES_DIR=\"$HOME/Fotos\"\n", "config");
  setenv("XDG_CONFIG_HOME", (fs::current_path() / "config").c_str(), 1);
  EXPECT_EQ(PicturesFolder(), Home + "/Fotos/bokal");
}

TEST_F(PicturesFolderTest, EnteringMakesTheFolderFromAnUnwritableOne) {
  Dirs("XDG_PICTURES_DIR=\"$HOME/Картинки\"\n");
  // /proc cannot hold a new folder, not even for root.
  fs::current_path("/proc");
  std::string why;
  ASSERT_TRUE(EnterPicturesFolder(why)) << why;
  EXPECT_EQ(fs::current_path(), fs::path(Home + "/Картинки/bokal"));
  ASSERT_TRUE(EnterPicturesFolder(why)) << "a second time, the folder there: " << why;
}

TEST_F(PicturesFolderTest, AFolderThatCannotBeMadeIsToldAndTheCurrentOneStays) {
  std::ofstream(Home + "/Pictures") << "a file where the folder would be";
  const fs::path here = fs::current_path();
  std::string why;
  EXPECT_FALSE(EnterPicturesFolder(why));
  EXPECT_NE(why.find(Home + "/Pictures/bokal"), std::string::npos) << why;
  EXPECT_EQ(fs::current_path(), here);
}

TEST(PicturesOption, IsTakenOutWhereverItStands) {
  struct Line {
    std::vector<std::string> Words, Left;
    bool Taken;
  };
  const Line lines[] = {
      {{"bokal"}, {"bokal"}, false},
      {{"bokal", "--pictures"}, {"bokal"}, true},
      {{"bokal", "s", "--pictures"}, {"bokal", "s"}, true},
      {{"bokal", "--pictures", "--pictures", "x"}, {"bokal", "x"}, true},
      {{"bokal", "--pictures=1"}, {"bokal", "--pictures=1"}, false},
  };
  for (const Line& l : lines) {
    std::vector<std::string> copy = l.Words;
    std::vector<char*> argv;
    for (std::string& w : copy) argv.push_back(w.data());
    argv.push_back(nullptr);
    int argc = int(argv.size()) - 1;
    EXPECT_EQ(TakePicturesOption(argc, argv.data()), l.Taken) << testing::PrintToString(l.Words);
    EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + argc), l.Left);
    EXPECT_EQ(argv[argc], nullptr);
  }
}

}  // namespace
