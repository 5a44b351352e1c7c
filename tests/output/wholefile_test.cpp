#include "output/wholefile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "output/replacement.h"
#include "output/temporaries.h"

namespace {

class WholeFileTest : public testing::Test {
protected:
  WholeFileTest() {
    std::string dir = (std::filesystem::temp_directory_path() / "bokal-wholefile-XXXXXX").string();
    if (!mkdtemp(dir.data())) std::abort();
    Path = dir;
  }
  ~WholeFileTest() override {
    Calls = Saved;
    std::filesystem::remove_all(Path);
  }

  std::string Read(const std::string& name) const {
    std::ifstream f(Path / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path / name, std::ios::binary) << text;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Path))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path Path;
  const FileCalls Saved = Calls;
};

// A file written in large pieces: nothing reaches the system until a piece is full or the file
// is written out, and then everything, in order.
TEST_F(WholeFileTest, PiecesReachTheFileWholeAndInOrder) {
  constexpr std::size_t Piece = 64 << 10, Line = 1000, Lines = 150;
  const Folder folder(Path);
  WholeFile file(folder);
  ASSERT_NE(file.F, nullptr);
  file.WriteInPiecesOf(Piece);
  std::string all;
  struct stat st;
  for (std::size_t i = 0; i < Lines; i++) {
    const std::string line(Line, char('a' + i % 26));
    ASSERT_EQ(fwrite(line.data(), 1, line.size(), file.F), line.size());
    all += line;
    ASSERT_EQ(fstat(fileno(file.F), &st), 0);
    // What the system has is whole pieces, and never more than was written.
    EXPECT_EQ(std::size_t(st.st_size) % Piece, 0u) << "after line " << i;
    EXPECT_LE(std::size_t(st.st_size), all.size());
    if (i == Piece / Line - 1) {
      EXPECT_EQ(st.st_size, 0) << "a piece not yet full";
    }
  }
  ASSERT_EQ(file.Write(), nullptr);
  ASSERT_EQ(fstat(fileno(file.F), &st), 0);
  EXPECT_EQ(std::size_t(st.st_size), all.size());
  std::string read(all.size(), '\0');
  EXPECT_EQ(pread(fileno(file.F), read.data(), read.size(), 0), ssize_t(read.size()));
  EXPECT_TRUE(read == all);
}

TEST_F(WholeFileTest, LockIsExclusiveAmongOpenings) {
  const Folder mine(Path), other(Path);
  const FolderLock lock(mine);
  EXPECT_NE(flock(other.Fd, LOCK_EX | LOCK_NB), 0) << "a second opening cannot take the lock";
}

// How a set is put in place over files that stand there already.
struct Setting {
  const char* Name;
  bool Links;           // the file system has hard links
  const char* Failing;  // the name whose rename fails, "." for the folder's sync, "" for none
};

void PrintTo(const Setting& s, std::ostream* os) { *os << s.Name; }

const Setting* Now = nullptr;

int NoLink(int, const char*, int, const char*, int) {
  errno = EPERM;
  return -1;
}
int FailingRename(int fromFolder, const char* from, int toFolder, const char* to) {
  if (strcmp(to, Now->Failing) == 0) {
    errno = EIO;
    return -1;
  }
  return renameat(fromFolder, from, toFolder, to);
}
int FailingSync(int fd) {
  if (strcmp(Now->Failing, ".") == 0) {
    errno = EIO;
    return -1;
  }
  return fsync(fd);
}

class SetInPlace : public WholeFileTest, public testing::WithParamInterface<Setting> {};

// Two new files over two old ones, and a third old one taken away: afterwards either the new
// set stands, or the old one as it was; nothing else is left in the folder.
TEST_P(SetInPlace, StandsWholeOrNotAtAll) {
  Now = &GetParam();
  if (!Now->Links) Calls.Link = NoLink;
  Calls.Rename = FailingRename;
  for (const char* name : {"a", "b", "c"}) Write(name, std::string("old ") + name);
  const Folder folder(Path);
  WholeFile a(folder), b(folder);
  fputs("new a", a.F);
  fputs("new b", b.F);
  ASSERT_EQ(a.Flush(), nullptr);
  ASSERT_EQ(b.Flush(), nullptr);
  Calls.Fsync = FailingSync;  // of the folder, from now on
  const FolderLock lock(folder);
  const Placement set[] = {{&a, "a"}, {&b, "b"}, {nullptr, "c"}};
  size_t failed = 0;
  const char* why = PutInPlace(folder, lock, set, failed);
  if (!*Now->Failing) {
    EXPECT_EQ(why, nullptr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Read("a"), "new a");
    EXPECT_EQ(Read("b"), "new b");
    return;
  }
  EXPECT_STREQ(why, strerror(EIO));
  EXPECT_EQ(failed, *Now->Failing == 'b' ? 1u : 3u);
  a.Discard();
  b.Discard();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
  for (const char* name : {"a", "b", "c"}) EXPECT_EQ(Read(name), std::string("old ") + name);
}

INSTANTIATE_TEST_SUITE_P(Files, SetInPlace,
                         testing::Values(Setting{"WithLinks", true, ""},
                                         Setting{"WithoutLinks", false, ""},
                                         Setting{"SecondFailsWithLinks", true, "b"},
                                         Setting{"SecondFailsWithoutLinks", false, "b"},
                                         Setting{"FolderSyncFails", true, "."},
                                         Setting{"FolderSyncFailsWithoutLinks", false, "."}),
                         [](const testing::TestParamInfo<Setting>& i) {
                           return std::string(i.param.Name);
                         });

// A signal that would end the program while a set is put in place waits until it is: then
// it ends the program as it would have, and the temporary files of the process go first.
TEST_F(WholeFileTest, SignalWhileFilesArePutInPlaceEndsTheProgramAfterwards) {
  const std::string name = TemporaryName();
  EXPECT_EXIT(
      {
        Write(name, "half");
        const Folder folder(Path);
        NoteTemporary(folder.Fd, name.c_str());
        {
          HeldSignals held;
          raise(SIGTERM);
          fputs("held back\n", stderr);
        }
        fputs("not ended\n", stderr);
        _exit(0);
      },
      testing::KilledBySignal(SIGTERM), "^held back\n$");
  EXPECT_EQ(Names(), std::vector<std::string>{}) << "the noted temporary file is gone";
}

}  // namespace
