// Where wins.dat and its icons are found: the current folder first, then the data folders
// in their order.
#include <filesystem>
#include <fstream>

#include "app/datafolder.h"
#include "desktop.h"

namespace {

namespace fs = std::filesystem;

class DataFolderTest : public DesktopTest {
protected:
  static void Make(const fs::path& file) {
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    std::ofstream(file) << "[1]\n";
  }
};

TEST_F(DataFolderTest, CurrentFolderFirstThenTheDataFoldersInOrder) {
  fs::create_directories("empty");
  Make("second/wins.dat");
  Make("third/wins.dat");
  fs::create_directories("folder/wins.dat");  // a folder is no file
  DataFolders = {"empty", "folder", "missing", "second", "third"};
  EXPECT_EQ(FindDataFolder(), "second");
  DataFolders = {"empty"};
  EXPECT_EQ(FindDataFolder(), ".") << "the window manager then reports the file missing";
  Make("wins.dat");
  DataFolders = {"second"};
  EXPECT_EQ(FindDataFolder(), ".");
}

TEST_F(DataFolderTest, StandsInTheFolderWhileItLives) {
  const fs::path here = fs::current_path();
  fs::create_directories("data");
  {
    InFolder in("data");
    EXPECT_EQ(fs::current_path(), here / "data");
    InFolder stay(".");
    EXPECT_EQ(fs::current_path(), here / "data");
  }
  EXPECT_EQ(fs::current_path(), here);
  {
    InFolder missing("missing");
    EXPECT_EQ(fs::current_path(), here);
  }
  EXPECT_EQ(fs::current_path(), here);
}

// A desktop of the user's own in the current folder wins over the shipped one, and its
// pictures go to the current folder.
TEST_F(DataFolderTest, DesktopInTheCurrentFolderIsUsed) {
  std::ofstream("wins.dat")
      << "[1]\nX = 100\nY = 100\nDX = 20\nDY = 20\nTEXT = 16, 2, 2, 16, 16, \"R\"\n";
  Desk.MoveMouse(110, 110);
  Desk.Key(13);
  Desk.WaitForGetch();
  Desk.Key(' ');
  EXPECT_EQ(RunProgram(), 0);
  ASSERT_FALSE(Desk.Screen.empty());
  EXPECT_EQ(Desk.Screen[100 * 640 + 100], 7) << "its window";
  EXPECT_EQ(Desk.Screen[20 * 640 + 20], 0) << "not the shipped window 1";
  EXPECT_TRUE(fs::exists("PICT/pict0000.tga"));
}

}  // namespace
