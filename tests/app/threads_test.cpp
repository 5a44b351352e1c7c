// The rendering run on many threads: the same files as on one, and the choice of the count
// on the command line and in the environment.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app/application.h"
#include "app/parameters.h"
#include "app/program.h"
#include "app/renderoptions.h"
#include "desktop.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "support/pins.h"
#include "support/sha256.h"

namespace {

// Renders the same pictures with different numbers of workers and compares the files byte for byte
// or against pinned SHA-256 sums, also when a key breaks the rendering off, when memory is short
// and when the desktop starts it. The later tests follow the thread count from its text form
// through the two option parsers to whole programs run by the shell. Tests with a small machine
// build the Machine before its host and let both go before they read the pictures.
class ThreadsTest : public AppTest, public testing::WithParamInterface<Pin> {};

TEST_P(ThreadsTest, PictureIsTheSameOnEveryThreadCount) {
  const std::vector<uint8_t> one = RenderCommandLine(GetParam().Options, 1);
  // The 18-byte TGA header, 4 more bytes and 480 rows of 200 pixels at 3 bytes each make 288022.
  // Checking this first keeps two empty results from passing as equal.
  ASSERT_EQ(one.size(), 18u + 4 + 200 * 480 * 3);
  for (int threads : {2, 3, 16}) {
    const std::vector<uint8_t> many = RenderCommandLine(GetParam().Options, threads);
    ASSERT_EQ(many.size(), one.size()) << threads << " threads";
    EXPECT_TRUE(many == one) << threads << " threads";
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, ThreadsTest, testing::ValuesIn(Pins),
                         [](const testing::TestParamInfo<Pin>& i) { return i.param.Name; });

class BrokenOff : public AppTest {};

TEST_F(BrokenOff, KeyDuringRow10LeavesTheSameFileOnEightThreadsAsOnOne) {
  std::vector<uint8_t> files[2];
  for (int run = 0; run < 2; ++run) {
    // Declared before the application, which holds a pointer to it, so that it is destroyed after
    // it.
    Workers pool(run == 0 ? 1 : 8);
    Application A{WithoutDesktop()};
    A.VESAMode = 0x112;
    A.Type = 1;
    A.Pool = &pool;
    // The order of the script matters: ten empty key tests come first, so the key turns up at the
    // eleventh, after row 10.
    Host.Idle(10);  // the key tests after rows 0 to 9 find nothing
    Host.Key('q');
    RenderVessel(A);
    EXPECT_EQ(A.PictN, 0) << "a broken-off picture does not count";
    EXPECT_EQ(KeysWaiting(), 0) << "the key that broke off was read";
    // Kept at once: the picture number stays 0, so the second run writes to the same name.
    files[run] = Bytes("PICT/pict0000.tga");
  }
  // Rows 0 to 10 make 11 rows of 600 bytes, 6622 bytes with the 22 in front. Rows that other
  // threads may have traced beyond row 10 must not reach the file.
  EXPECT_EQ(files[0].size(), 18u + 4 + 11 * 200 * 3);
  EXPECT_TRUE(files[1] == files[0]);
}

// The memory of BOKAL_MEMORY=1: a machine of a megabyte beside what the test program holds.
std::size_t OneMegabyte() { return HeapInUse() + (std::size_t(1) << 20); }

class LittleMemory : public AppTest {};

// The pictures are read once the small machine is gone: the test's own blocks count as the
// program's while it is in charge.
TEST_F(LittleMemory, TheBatchRunGivesThePinnedPictureOnEveryThreadCount) {
  if (!HeapGuarded) GTEST_SKIP() << "the sanitizer build has no memory limit";
  struct Case {
    Pin P;
    int Threads;
    std::string File;
  };
  // Filled before the small machine is made, so OneMegabyte counts these blocks as already in use
  // and they take nothing from the megabyte.
  std::vector<Case> cases;
  for (const Pin& pin : {Pins[0], Pins[3]})
    for (int threads : {1, 2, 16, 1024}) cases.push_back({pin, threads, ""});
  {
    Machine small(VideoCard(), OneMegabyte());
    HeadlessHost host(small);
    // Only the file's name is kept here; reading the picture now would use up the small machine's
    // memory.
    for (Case& c : cases) c.File = RenderPicture(c.P.Options, c.Threads);
  }
  for (const Case& c : cases)
    EXPECT_EQ(Sha256(Bytes(c.File)), c.P.Sha256) << c.P << " on " << c.Threads << " threads";
}

TEST_F(LittleMemory, ALargerPictureIsTheSameOnManyThreadsAsOnOne) {
  if (!HeapGuarded) GTEST_SKIP() << "the sanitizer build has no memory limit";
  // The reference is rendered before the small machine exists, so only the run on 16 threads has
  // to manage with the megabyte.
  const std::string one = RenderPicture("--vessel 2 --scale 2", 1);
  std::string many;
  {
    Machine small(VideoCard(), OneMegabyte());
    HeadlessHost host(small);
    many = RenderPicture("--vessel 2 --scale 2", 16);
  }
  // Compared as they are read: the two pictures would not fit into the test's machine.
  std::ifstream a(one, std::ios::binary), b(many, std::ios::binary);
  // With both ends given, std::equal also fails when one file is merely the beginning of the
  // other.
  EXPECT_TRUE(
      std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b), {}));
}

class LittleMemoryDesktop : public DesktopTest {};

TEST_F(LittleMemoryDesktop, RendersThePictureOnManyThreads) {
  if (!HeapGuarded) GTEST_SKIP() << "the sanitizer build has no memory limit";
  const PointXY render = Item(1, 16);
  {
    Machine small(VideoCard(), OneMegabyte());
    DesktopHost host(small);
    // The whole session is queued before the program starts, since Program returns only when it is
    // over.
    host.MoveMouse(render.X, render.Y);
    host.Press(kLeftButton);
    host.Release(kLeftButton);
    // Holds the space back until the program waits for a key. Found by the key test between rows,
    // it would break the picture off instead.
    host.WaitForGetch();
    host.Key(' ');  // the picture is finished: back to the desktop
    std::string name = "bokal";
    char* argv[] = {name.data(), nullptr};
    EXPECT_EQ(Program(1, argv, 16), 0);
  }
  // The desktop starts with the cocktail glass.
  EXPECT_EQ(Sha256(Bytes("PICT/pict0000.tga")), Pins[2].Sha256);
  // The count of finished pictures, low byte first: 1 is stored as 1, 0.
  EXPECT_EQ(Bytes("PICT/pict_num.dat"), (std::vector<uint8_t>{1, 0}));
}

TEST(ThreadCount, WholeNumbersFromOneToTheLimit) {
  struct Value {
    const char* Text;
    int Threads;  // 0: refused
  };
  // Leading zeros do not make a number octal: "0016" is 16, not 14. Signs, blanks and fractions
  // are refused, and so is a number too large for an int.
  const Value values[] = {{"1", 1},    {"16", 16}, {"0016", 16}, {"1024", 1024},    {"0", 0},
                          {"1025", 0}, {"-1", 0},  {"+4", 0},    {"4.0", 0},        {" 4", 0},
                          {"4 ", 0},   {"", 0},    {"x", 0},     {"99999999999", 0}};
  for (const Value& v : values) {
    // No row yields 7, so finding it afterwards proves that a refused text leaves the caller's
    // value alone.
    int threads = 7;
    EXPECT_EQ(ThreadCount(v.Text, threads), v.Threads != 0) << "'" << v.Text << "'";
    EXPECT_EQ(threads, v.Threads ? v.Threads : 7) << "'" << v.Text << "'";
  }
}

TEST(ThreadCount, RenderOptionTakesItsValueEitherWay) {
  for (const std::vector<const char*>& words :
       std::vector<std::vector<const char*>>{{"--threads", "3"}, {"--threads=3"}}) {
    // Fresh for each spelling, so a count left by the first cannot make the second pass.
    RenderOptions o;
    std::string why;
    ASSERT_TRUE(ParseRenderOptions(int(words.size()), words.data(), o, why)) << why;
    EXPECT_EQ(o.Threads, 3);
  }
  for (const std::vector<const char*>& words : std::vector<std::vector<const char*>>{
           {"--threads"}, {"--threads", "0"}, {"--threads=many"}, {"--threads", "-2"}}) {
    RenderOptions o;
    std::string why;
    EXPECT_FALSE(ParseRenderOptions(int(words.size()), words.data(), o, why))
        << testing::PrintToString(words);
    // The message must name the option, so that the user knows which word was refused.
    EXPECT_NE(why.find("--threads"), std::string::npos) << why;
  }
}

TEST(ThreadCount, DesktopOptionLeavesTheOtherWordsForTheSwitch) {
  struct Line {
    std::vector<std::string> Words;
    bool Ok;
    int Threads;
    std::vector<std::string> Left;
  };
  // The first word is the program's name and stays even if it reads "--threads". The word after
  // the option is taken as its value whatever it is, so "--threads s" is an error and the s is not
  // left for the switch.
  const Line lines[] = {
      {{"bokal"}, true, 0, {"bokal"}},
      {{"bokal", "--threads", "4"}, true, 4, {"bokal"}},
      {{"bokal", "s", "--threads=2", "x"}, true, 2, {"bokal", "s", "x"}},
      {{"--threads", "s", "--threads", "5"}, true, 5, {"--threads", "s"}},
      {{"bokal", "--threads"}, false, 0, {}},
      {{"bokal", "--threads", "s"}, false, 0, {}},
      {{"bokal", "--threads=0"}, false, 0, {}},
  };
  for (const Line& l : lines) {
    std::vector<std::string> copy = l.Words;
    std::vector<char*> argv;
    for (std::string& w : copy) argv.push_back(w.data());
    // Ends the list as main's argv ends; after the option's words are removed, the null must stand
    // right behind those that remain.
    argv.push_back(nullptr);
    int argc = int(l.Words.size()), threads = 0;
    std::string why;
    ASSERT_EQ(TakeThreadsOption(argc, argv.data(), threads, why), l.Ok)
        << testing::PrintToString(l.Words);
    if (!l.Ok) {
      EXPECT_FALSE(why.empty());
      continue;
    }
    EXPECT_EQ(threads, l.Threads);
    EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + argc), l.Left);
    EXPECT_EQ(argv[argc], nullptr);
  }
}

// Runs a command line through the shell; its exit status and what it wrote.
int RunShell(const std::string& command, std::string& output) {
  // Error output is merged into the pipe so that the usage text is caught, and the empty input
  // keeps a program that does start from waiting at the terminal.
  FILE* p = popen((command + " 2>&1 </dev/null").c_str(), "r");
  if (!p) return -1;
  output.clear();
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, p)) output.append(buffer, n);
  // pclose waits for the end and returns a wait status, not an exit code. An end by a signal
  // becomes -1, which no test expects.
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A path as one word of a shell command line, whatever characters it holds.
std::string Quoted(const std::string& path) {
  std::string word = "'";
  // Nothing can be escaped within single quotes, so a quote closes the word, adds \' and opens it
  // again: a'b becomes 'a'\''b'.
  for (char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

class BadThreads : public AppTest {};

TEST_F(BadThreads, ProgramsExitWithStatus2AndTheUsage) {
  const std::string render = Quoted(BOKAL_RENDER), desktop = Quoted(BOKAL_DESKTOP);
  // A setting written before a command holds for that command alone, so the lines do not affect
  // each other.
  const std::string lines[] = {
      render + " --threads 0",      render + " --threads=x",         render + " --threads",
      "BOKAL_THREADS=-3 " + render, desktop + " --threads 0",        desktop + " --threads",
      desktop + " --threads=2.5",   "BOKAL_THREADS=many " + desktop,
  };
  for (const std::string& line : lines) {
    std::string output;
    EXPECT_EQ(RunShell(line, output), 2) << line << "\n" << output;
    EXPECT_NE(output.find("usage: "), std::string::npos) << line << "\n" << output;
    EXPECT_NE(output.find("--threads"), std::string::npos) << line << "\n" << output;
  }
  EXPECT_FALSE(std::filesystem::exists("PICT")) << "nothing was rendered";
}

TEST_F(BadThreads, OptionWinsOverTheEnvironment) {
  std::string output;
  // A bad value in the environment ends the program with status 2 when it counts; status 0 here
  // shows that the option keeps it from being judged at all.
  EXPECT_EQ(
      RunShell("BOKAL_THREADS=bad " + Quoted(BOKAL_RENDER) + " --vessel 1 --threads 2", output), 0)
      << output;
  EXPECT_TRUE(std::filesystem::exists("PICT/pict0000.tga")) << output;
}

}  // namespace
