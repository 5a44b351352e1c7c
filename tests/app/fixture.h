#pragma once
// Tests of the application run in a folder of their own, on a headless machine of their own,
// and give the shared glass and liquid values back afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "objects/property.h"
#include "platform/headless/headless.h"

// The folder and the shared values; a test adds the host that drives its machine.
class AppFolderTest : public testing::Test {
protected:
  void SetUp() override {
    Old = std::filesystem::current_path();
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests
    Folder = std::filesystem::temp_directory_path() /
             ("bokal_app_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    std::filesystem::current_path(Folder);
  }
  void TearDown() override {
    std::filesystem::current_path(Old);
    std::filesystem::remove_all(Folder);
    Surf_Glass = SavedSurfGlass;
    Surf_Water = SavedSurfWater;
    m_Glass = SavedGlass;
    m_Water = SavedWater;
    Color_Glass = SavedColorGlass;
    Color_Water = SavedColorWater;
  }

  static std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

private:
  std::filesystem::path Old, Folder;
  SurfaceProperty SavedSurfGlass = Surf_Glass, SavedSurfWater = Surf_Water;
  Material SavedGlass = m_Glass, SavedWater = m_Water;
  Color SavedColorGlass = Color_Glass, SavedColorWater = Color_Water;
};

class AppTest : public AppFolderTest {
protected:
  HeadlessHost Host;
};
