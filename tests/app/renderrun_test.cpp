// bokal-render as a user runs it: several at once in one folder, with links, FIFOs and a
// damaged counter in its way, its standard output full.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "app/counter.h"
#include "fixture.h"

namespace {

constexpr size_t TargaSize = 18 + 4 + 200 * 480 * 3;  // header, "ZUV", 480 rows of 200
constexpr unsigned Timeout = 60;                      // seconds a run may take at most

struct Outcome {
  int Status = -1;  // the exit status; -1 when the run did not exit by itself
  int Signal = 0;   // the signal that ended it, if one did
  std::string Out, Err;
};

// How a run is started besides its arguments: variables added to its environment, and what
// its process does before it becomes bokal-render (limits, another user).
struct Setting {
  std::vector<std::string> Environment;
  std::function<void()> Before;
};

class RenderRunTest : public AppTest {
protected:
  // Starts bokal-render with `args` in the current folder, its standard output to `out`
  // (a file of the folder when empty). It is killed when it takes longer than Timeout.
  pid_t Start(const std::vector<std::string>& args, std::string out = "",
              const Setting& setting = {}) {
    const int n = Started++;
    if (out.empty()) out = "out." + std::to_string(n);
    const std::string err = "err." + std::to_string(n);
    std::vector<char*> argv{const_cast<char*>(BOKAL_RENDER)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    for (const std::string& e : setting.Environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      const int in = open("/dev/null", O_RDONLY);
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      dup2(in, 0);
      dup2(o, 1);
      dup2(e, 2);
      if (setting.Before) setting.Before();
      alarm(Timeout);  // stays set across exec
      execve(BOKAL_RENDER, argv.data(), env.data());
      _exit(127);
    }
    Outputs[pid] = {out, err};
    return pid;
  }
  Outcome Wait(pid_t pid) {
    int status;
    Outcome r;
    if (waitpid(pid, &status, 0) == pid) {
      if (WIFEXITED(status)) r.Status = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) r.Signal = WTERMSIG(status);
    }
    const auto& [out, err] = Outputs[pid];
    // A standard output given by the caller, such as a device, is neither read nor removed.
    if (out.rfind("out.", 0) == 0) {
      r.Out = Text(out);
      std::filesystem::remove(out);
    }
    r.Err = Text(err);
    std::filesystem::remove(err);
    return r;
  }
  Outcome Render(const std::vector<std::string>& args, const std::string& out = "",
                 const Setting& setting = {}) {
    return Wait(Start(args, out, setting));
  }

  // Where the run's standard error goes.
  std::string ErrorFile(pid_t pid) { return Outputs[pid].second; }
  static std::string Text(const std::string& path) {
    const std::vector<uint8_t> b = Bytes(path);
    return {b.begin(), b.end()};
  }
  // The names in `folder` that a rendering left there besides its pictures.
  static std::vector<std::string> Temporaries(const std::string& folder = "PICT") {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (name != "pict_num.dat" && !(name.size() == 12 && name.rfind("pict", 0) == 0))
        found.push_back(name);
    }
    return found;
  }

private:
  int Started = 0;
  std::map<pid_t, std::pair<std::string, std::string>> Outputs;
};

// Eight renderings at once, three of them killed at random moments: every finished one has a
// number of its own, its picture is the one of its angle, its report is its own.
TEST_F(RenderRunTest, ParallelRenderingsEachGetTheirOwnNumber) {
  const int runs = 8;
  std::vector<std::string> angles;
  for (int i = 0; i < runs; ++i) angles.push_back(std::to_string(5 + 3 * i));
  // The picture of each angle, rendered to a file of its own.
  std::vector<pid_t> references;
  for (int i = 0; i < runs; ++i)
    references.push_back(Start({"--alfa", angles[i], "-o", "ref" + angles[i] + ".tga"}));
  for (pid_t p : references) ASSERT_EQ(Wait(p).Status, 0);
  ASSERT_FALSE(std::filesystem::exists("PICT")) << "-o leaves the picture folder alone";

  std::vector<pid_t> pids;
  for (int i = 0; i < runs; ++i) pids.push_back(Start({"--alfa", angles[i]}));
  std::mt19937 random(12);
  const std::vector<int> killed = {1, 4, 6};
  for (int i : killed) {
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 300));
    kill(pids[i], SIGKILL);
  }
  // A killed run may have put its picture in place before it died.
  int exited = 0;
  std::set<std::string> names;
  for (int i = 0; i < runs; ++i) {
    const Outcome r = Wait(pids[i]);
    if (r.Status != 0) {
      EXPECT_EQ(r.Status, -1) << "only the killed runs fail: " << r.Err;
      continue;
    }
    ++exited;
    ASSERT_EQ(r.Out.size(), 36u) << r.Out;
    EXPECT_TRUE(names.insert(r.Out.substr(0, 17)).second) << r.Out << " was given twice";
  }
  EXPECT_GE(exited, runs - 3);
  const std::vector<uint8_t> counter = Bytes(CounterFile);
  ASSERT_EQ(counter.size(), 2u);
  const int finished = counter[0] | counter[1] << 8;
  EXPECT_GE(finished, exited) << "the counter counts the finished pictures";
  for (int n = 0; n < finished; ++n) {
    char base[32];
    snprintf(base, sizeof base, "PICT/pict%.4d", n);
    const std::vector<std::string> report = Lines(std::string(base) + ".dat");
    ASSERT_EQ(report.size(), 34u) << base;
    // The angle in the report tells which run's picture it is.
    const auto angle = std::find_if(angles.begin(), angles.end(), [&](const std::string& a) {
      return Lines("ref" + a + ".dat")[25] == report[25];
    });
    ASSERT_NE(angle, angles.end()) << base << ": " << report[25];
    EXPECT_TRUE(Bytes(std::string(base) + ".tga") == Bytes("ref" + *angle + ".tga"))
        << base << " is not the picture of its report";
  }
  // Beyond the counter there is at most the picture of a run killed after it put the picture
  // in place and before it advanced the counter, as after a rendering broken off: the next
  // rendering takes that number.
  char after[32];
  snprintf(after, sizeof after, "PICT/pict%.4d.tga", finished);
  if (std::filesystem::exists(after)) {
    const std::vector<uint8_t> left = Bytes(after);
    EXPECT_TRUE(std::any_of(killed.begin(), killed.end(),
                            [&](int i) { return left == Bytes("ref" + angles[i] + ".tga"); }))
        << after << " is no killed run's picture";
  }
  snprintf(after, sizeof after, "PICT/pict%.4d.tga", finished + 1);
  EXPECT_FALSE(std::filesystem::exists(after)) << "no picture beyond the next number";
  // The next run removes what the killed ones left.
  EXPECT_EQ(Render({}).Status, 0);
  EXPECT_EQ(Temporaries(), std::vector<std::string>{}) << "the killed runs' files are gone";
}

// Nothing outside PICT changes through a link planted at an output name: the rendering
// refuses it. Planted at the temporary name of a counter once written beside it, it is no
// longer in the way.
TEST_F(RenderRunTest, LinksInThePictureFolderAreNeverFollowed) {
  for (const char* name : {"pict0000.tga", "pict0000.dat", "pict0000.png", "pict_num.dat"}) {
    for (bool dangling : {false, true}) {
      std::filesystem::remove_all("PICT");
      std::filesystem::remove_all("victim");
      std::filesystem::create_directory("PICT");
      if (!dangling) WriteBytes("victim", {'k', 'e', 'e', 'p'});
      std::filesystem::create_symlink("../victim", std::string("PICT/") + name);
      const Outcome r = Render({"--png"});
      EXPECT_EQ(r.Status, 18) << name;
      EXPECT_NE(r.Err.find(std::string("Не могу создать файл 'PICT/") + name + "'"),
                std::string::npos)
          << r.Err;
      EXPECT_EQ(r.Out, "") << "no name of a file that was not written";
      if (dangling)
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("victim"))) << name;
      else
        EXPECT_EQ(Text("victim"), "keep") << name;
      EXPECT_FALSE(std::filesystem::exists("PICT/pict0000.tga") &&
                   !std::filesystem::is_symlink("PICT/pict0000.tga"));
    }
  }
  // Links at the names a temporary counter had: one per process number to come.
  std::filesystem::remove_all("PICT");
  std::filesystem::create_directory("PICT");
  WriteBytes("victim", {'k', 'e', 'e', 'p'});
  const pid_t next = getpid();
  for (pid_t p = next; p < next + 2000; ++p)
    std::filesystem::create_symlink("../victim", "PICT/pict_num.dat." + std::to_string(p));
  EXPECT_EQ(Render({}).Status, 0);
  EXPECT_EQ(Text("victim"), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(CounterFile));
  EXPECT_EQ(Bytes(CounterFile), (std::vector<uint8_t>{1, 0}));
}

// A FIFO at a name the rendering reads or replaces is refused at once: no run waits on it.
TEST_F(RenderRunTest, FifoAtAnyNameIsRefusedWithoutWaiting) {
  for (const char* name : {"pict_num.dat", "pict0000.tga", "pict0000.dat", "pict0000.png"}) {
    std::filesystem::remove_all("PICT");
    std::filesystem::create_directory("PICT");
    ASSERT_EQ(mkfifo((std::string("PICT/") + name).c_str(), 0666), 0);
    const Outcome r = Render({"--png"});
    EXPECT_EQ(r.Status, 18) << name << " (-1: it hung until killed)";
    EXPECT_NE(r.Err.find(std::string("PICT/") + name), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
  }
}

// A damaged counter never restarts at 0000 over the pictures there are.
TEST_F(RenderRunTest, DamagedCounterNeverCostsAPicture) {
  const std::vector<std::vector<uint8_t>> counters = {{}, {0x01}, {0x01, 0x00, 0x00}, {0x10, 0x27}};
  for (const std::vector<uint8_t>& c : counters) {
    std::filesystem::remove_all("PICT");
    std::filesystem::create_directory("PICT");
    WriteBytes(CounterFile, c);
    WriteBytes("PICT/pict0000.tga", {'o', 'l', 'd'});
    WriteBytes("PICT/pict0001.dat", {'o', 'l', 'd'});
    const Outcome r = Render({});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "PICT/pict0002.tga\nPICT/pict0002.dat\n") << testing::PrintToString(c);
    EXPECT_NE(r.Err.find("PICT/pict_num.dat"), std::string::npos) << "it says so: " << r.Err;
    EXPECT_EQ(Text("PICT/pict0000.tga"), "old");
    EXPECT_EQ(Bytes(CounterFile), (std::vector<uint8_t>{3, 0}));
  }
}

// A PNG copy that cannot be made is error 18 with its name; the counter stays and no file of
// the rendering appears.
TEST_F(RenderRunTest, FailedPngIsError18AndTheCounterStays) {
  std::filesystem::create_directories("PICT/pict0000.png");
  const Outcome r = Render({"--png"});
  EXPECT_EQ(r.Status, 18);
  EXPECT_NE(r.Err.find("Не могу создать файл 'PICT/pict0000.png'"), std::string::npos) << r.Err;
  EXPECT_FALSE(std::filesystem::exists(CounterFile));
  EXPECT_FALSE(std::filesystem::exists("PICT/pict0000.tga"));
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

// Standard output carries the names alone; when they cannot be written the run fails.
TEST_F(RenderRunTest, StandardOutputCarriesOnlyTheNamesAndItsFailureCounts) {
  const Outcome ok = Render({"--png"});
  EXPECT_EQ(ok.Status, 0);
  EXPECT_EQ(ok.Out, "PICT/pict0000.tga\nPICT/pict0000.dat\nPICT/pict0000.png\n");
  const Outcome full = Render({}, "/dev/full");
  EXPECT_NE(full.Status, 0) << "the names were lost";
  EXPECT_NE(full.Err, "");
  std::filesystem::create_directory("PICT/pict0002.tga");
  const Outcome failed = Render({});
  EXPECT_EQ(failed.Status, 18);
  EXPECT_EQ(failed.Out, "") << "the error is not on standard output";
  EXPECT_NE(failed.Err.find("Ошибка #18 !"), std::string::npos) << failed.Err;
}

// -o writes just that file and its report, by the extension's kind, and the same picture.
TEST_F(RenderRunTest, OutputFileIsThePictureWithItsReportBesideIt) {
  ASSERT_EQ(Render({"--vessel", "2", "--png"}).Status, 0);
  std::filesystem::rename("PICT", "numbered");
  std::filesystem::create_directory("to");
  const Outcome tga = Render({"--vessel", "2", "-o", "to/a.tga"});
  EXPECT_EQ(tga.Status, 0) << tga.Err;
  EXPECT_EQ(tga.Out, "to/a.tga\nto/a.dat\n");
  EXPECT_TRUE(Bytes("to/a.tga") == Bytes("numbered/pict0000.tga"));
  EXPECT_EQ(Lines("to/a.dat").size(), 34u);
  const Outcome png = Render({"--vessel", "2", "--output=b.PNG"});
  EXPECT_EQ(png.Status, 0) << png.Err;
  EXPECT_EQ(png.Out, "b.PNG\nb.dat\n");
  EXPECT_TRUE(Bytes("b.PNG") == Bytes("numbered/pict0000.png"));
  EXPECT_EQ(Lines("b.dat").size(), 34u);
  const Outcome both = Render({"--vessel", "2", "--png", "-o", "to/c.tga"});
  EXPECT_EQ(both.Out, "to/c.tga\nto/c.dat\nto/c.png\n");
  EXPECT_TRUE(Bytes("to/c.png") == Bytes("numbered/pict0000.png"));
  EXPECT_FALSE(std::filesystem::exists("PICT")) << "-o touches neither PICT nor its counter";
  EXPECT_FALSE(std::filesystem::exists("b.tga"));
  // What cannot be replaced stays, and unknown kinds are a wrong value.
  std::filesystem::create_symlink("numbered/pict0000.dat", "c.dat");
  const Outcome link = Render({"-o", "c.tga"});
  EXPECT_EQ(link.Status, 18);
  EXPECT_NE(link.Err.find("'c.dat'"), std::string::npos) << link.Err;
  EXPECT_FALSE(std::filesystem::exists("c.tga"));
  EXPECT_EQ(Lines("numbered/pict0000.dat").size(), 34u);
  const Outcome missing = Render({"-o", "missing/d.tga"});
  EXPECT_EQ(missing.Status, 18);
  EXPECT_NE(missing.Err.find("'missing/d.tga'"), std::string::npos) << missing.Err;
  EXPECT_FALSE(std::filesystem::exists("missing")) << "the output's folder is not made";
  for (const char* bad : {"x.bmp", "x", "dir.tga/x", ""})
    EXPECT_EQ(Render({"-o", bad}).Status, 2) << bad;
  EXPECT_EQ(Render({"-o"}).Status, 2);
}

// Forty renderings at once onto one output name, with PNG copies: what stands there at the end
// is the whole set of one of them.
TEST_F(RenderRunTest, RenderingsOntoOneOutputLeaveTheWholeSetOfOne) {
  const int runs = 40;
  auto angle = [](int i) { return std::to_string(5 + i); };
  std::vector<pid_t> pids;
  for (int i = 0; i < runs; ++i) {
    pids.push_back(
        Start({"--alfa", angle(i), "--png", "--threads", "1", "-o", "ref" + angle(i) + ".tga"}));
    if (pids.size() == 8 || i == runs - 1) {
      for (pid_t p : pids) ASSERT_EQ(Wait(p).Status, 0);
      pids.clear();
    }
  }
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < runs; ++i)
      pids.push_back(Start({"--alfa", angle(i), "--png", "--threads", "1", "-o", "o.tga"}));
    for (pid_t p : pids) ASSERT_EQ(Wait(p).Status, 0);
    pids.clear();
    const std::vector<std::string> report = Lines("o.dat");
    ASSERT_EQ(report.size(), 34u);
    int found = -1;
    for (int i = 0; i < runs; ++i)
      if (Lines("ref" + angle(i) + ".dat")[25] == report[25]) found = i;
    ASSERT_GE(found, 0) << report[25];
    const std::string ref = "ref" + angle(found);
    EXPECT_TRUE(Bytes("o.tga") == Bytes(ref + ".tga")) << "round " << round << ": the picture";
    EXPECT_TRUE(Bytes("o.png") == Bytes(ref + ".png")) << "round " << round << ": the PNG copy";
    for (const auto& e : std::filesystem::directory_iterator("."))
      EXPECT_NE(e.path().filename().string().rfind(".bokal-tmp-", 0), 0u) << e.path();
  }
}

// A folder that another program holds locked, as one stopped with SIGSTOP while it puts its
// files in place would: the rendering says so on standard error, waits, and puts its files in
// place once the lock is free, not before.
TEST_F(RenderRunTest, ALockHeldLongIsWaitedForAndSaidSo) {
  struct Case {
    std::vector<std::string> Args;
    std::string Folder, Picture;
  };
  for (const Case& c :
       {Case{{}, "PICT", "PICT/pict0000.tga"}, Case{{"-o", "to/out.tga"}, "to", "to/out.tga"}}) {
    std::filesystem::create_directory(c.Folder);
    const int held = open(c.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    std::vector<std::string> args = c.Args;
    args.insert(args.end(), {"--threads", "2"});
    const pid_t pid = Start(args);
    // The run tells that it waits, within its time; meanwhile its files are not in place.
    const std::string err = ErrorFile(pid);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(Timeout / 2);
    while (Text(err).find("locked") == std::string::npos &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(Text(err).find("'" + c.Folder + "'"), std::string::npos) << Text(err);
    EXPECT_FALSE(std::filesystem::exists(c.Picture)) << "put in place under another's lock";
    close(held);
    const Outcome r = Wait(pid);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Bytes(c.Picture).size(), TargaSize);
  }
}

// SIGINT, SIGTERM and SIGHUP end a rendering as they would end any program, and it removes its
// temporary files first.
TEST_F(RenderRunTest, SignalsThatEndARenderingLeaveNoTemporaryFile) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    std::filesystem::remove_all("PICT");
    const pid_t pid = Start({"--scale", "4", "--threads", "1"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(Timeout / 2);
    while ((!std::filesystem::exists("PICT") || Temporaries().size() < 2) &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(Temporaries().size(), 2u) << "the picture and the report are being written";
    kill(pid, sig);
    const Outcome r = Wait(pid);
    EXPECT_EQ(r.Signal, sig) << "it ends by the signal: " << r.Err;
    EXPECT_EQ(Temporaries(), std::vector<std::string>{}) << strsignal(sig);
  }
}

// Texts that come from the user are shown with their control bytes escaped, and a UTF-8 name
// as it is; a file that cannot be made is shown with the system's reason.
TEST_F(RenderRunTest, MessagesShowTheUsersTextsSafelyAndTheCause) {
  struct Case {
    std::vector<std::string> Args;
    std::string Environment;
    int Status;
    std::string Shown;
  };
  const std::vector<Case> cases = {
      {{"--vessel", "\x1b[31m\x07"}, "", 2, "\\x1B[31m\\x07"},
      {{}, "BOKAL_THREADS=\x1b[31m", 2, "\\x1B[31m"},
      {{}, "BOKAL_MEMORY=\x1b[31m", 2, "\\x1B[31m"},
      {{"-o", "картинка/x.tga"},
       "",
       18,
       "Не могу создать файл 'картинка/x.tga'\nNo such file or directory\n"},
  };
  for (const Case& c : cases) {
    Setting setting;
    if (!c.Environment.empty()) setting.Environment = {c.Environment};
    const Outcome r = Render(c.Args, "", setting);
    EXPECT_EQ(r.Status, c.Status) << c.Shown << r.Err;
    EXPECT_NE(r.Err.find(c.Shown), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find('\x1b'), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find('\x07'), std::string::npos) << r.Err;
  }
}

// The reason of a failure is the call's that failed, and the file is the one it failed on:
// a file more than the process may open, a picture larger than the process may write (not
// its PNG copy, which is written after it).
TEST_F(RenderRunTest, AFailureNamesItsFileAndItsCause) {
  // Fewer open files than a rendering needs, and then enough: each run that fails on one of
  // its files says why.
  int failed = 0;
  for (rlim_t files = 4; files < 32; ++files) {
    std::filesystem::remove_all("PICT");
    const Outcome r = Render({"--png", "--threads", "2"}, "", {{}, [files] {
                                                                 const rlimit few{files, files};
                                                                 setrlimit(RLIMIT_NOFILE, &few);
                                                               }});
    if (r.Status == 0) break;
    if (r.Status == 127) continue;  // the program could not even be loaded
#ifdef BOKAL_SANITIZE
    // The sanitizers need files of their own to check a pointer: without them they fail
    // themselves, after the error's message or before it.
    if (r.Err.find("Ошибка #18 !") == std::string::npos) continue;
#else
    EXPECT_EQ(r.Status, 18) << files << " files: " << r.Err;
#endif
    ++failed;
    EXPECT_NE(r.Err.find("'\nToo many open files\n"), std::string::npos) << files << ": " << r.Err;
  }
  EXPECT_GT(failed, 0) << "no run was short of files";
  std::filesystem::remove_all("PICT");
  const Outcome r = Render({"--png", "--threads", "2"}, "", {{}, [] {
                                                               signal(SIGXFSZ, SIG_IGN);
                                                               // The picture has 288022 bytes.
                                                               const rlimit small{100000, 100000};
                                                               setrlimit(RLIMIT_FSIZE, &small);
                                                             }});
  EXPECT_EQ(r.Status, 18);
  EXPECT_NE(r.Err.find("Не могу создать файл 'PICT/pict0000.tga'\nFile too large\n"),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

// A file that the user may not write is not replaced, as bokal-png2img does not replace it.
TEST_F(RenderRunTest, AReadOnlyOutputIsNotReplaced) {
  constexpr uid_t nobody = 65534;
  constexpr int NotReachable = 77;  // the program lies in a folder that nobody may not enter
  WriteBytes("ro.tga", {'o', 'l', 'd'});
  chmod("ro.tga", 0444);
  chmod(".", 0777);
  std::function<void()> asUser;
  if (geteuid() == 0) {
    ASSERT_EQ(chown("ro.tga", nobody, nobody), 0);
    asUser = [] {
      if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(90);
      if (access(BOKAL_RENDER, X_OK) != 0) _exit(NotReachable);
    };
  }
  const Outcome r = Render({"-o", "ro.tga", "--threads", "2"}, "", {{}, asUser});
  if (r.Status == NotReachable) GTEST_SKIP() << "the user nobody cannot reach " << BOKAL_RENDER;
  EXPECT_EQ(r.Status, 18);
  EXPECT_NE(r.Err.find("Не могу создать файл 'ro.tga'\nPermission denied"), std::string::npos)
      << r.Err;
  EXPECT_EQ(Text("ro.tga"), "old");
  struct stat st;
  ASSERT_EQ(stat("ro.tga", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_FALSE(std::filesystem::exists("ro.dat"));
}

// No output goes into the folder of the devices, not even beside a device as root may.
TEST_F(RenderRunTest, NoOutputGoesBesideTheDevices) {
  const std::string stem = "/dev/bokal-test-" + std::to_string(getpid());
  const Outcome r = Render({"-o", stem + ".tga", "--png", "--threads", "2"});
  const bool made = std::filesystem::exists(stem + ".tga") ||
                    std::filesystem::exists(stem + ".dat") ||
                    std::filesystem::exists(stem + ".png");
  for (const char* kind : {".tga", ".dat", ".png"}) std::filesystem::remove(stem + kind);
  EXPECT_FALSE(made);
  EXPECT_EQ(r.Status, 18);
  EXPECT_NE(r.Err.find("Не могу создать файл '" + stem + ".tga'\n"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Out, "");
}

}  // namespace
