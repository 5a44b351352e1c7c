#pragma once
// Tests of the application run in a folder of their own, on a headless machine of their own,
// and give the shared glass and liquid values back afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/parameters.h"
#include "app/renderoptions.h"
#include "objects/property.h"
#include "platform/headless/headless.h"
#include "trace/workers.h"

// The threads of a test's rendering, as the programs choose them: BOKAL_THREADS, else one a
// core. BOKAL_THREADS=1 keeps every rendering on the test's own thread, as under qemu-user,
// where a program that starts a thread hangs.
inline int TestThreads() {
  int threads = 0;
  std::string why;
  return ResolveThreads(threads, why) ? threads : AvailableCores();
}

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
  // Renders the picture of bokal-render's command line `options` (in mode 112h unless it
  // names one) on `threads` threads; the name of its Targa file.
  static std::string RenderPicture(const std::string& options, int threads = TestThreads()) {
    std::istringstream in(options);
    const std::vector<std::string> words{std::istream_iterator<std::string>(in), {}};
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    RenderOptions o;
    std::string why;
    EXPECT_TRUE(ParseRenderOptions(int(argv.size()), argv.data(), o, why)) << why;
    Workers pool(threads);
    Application A{WithoutDesktop()};
    A.VESAMode = int16_t(o.Mode ? o.Mode : 0x112);
    ApplyRenderOptions(o, A);
    A.Pool = &pool;
    RenderVessel(A);
    return RenderedFiles(A).front();
  }
  // The same, and the Targa file's bytes.
  static std::vector<uint8_t> RenderCommandLine(const std::string& options,
                                                int threads = TestThreads()) {
    return Bytes(RenderPicture(options, threads));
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
