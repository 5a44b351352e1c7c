#include "png2img.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "output/wholefile.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/headless/png.h"
#include "platform/screenimage.h"

namespace {

constexpr uid_t Nobody = 65534;

std::string Read(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class Png2ImgTest : public testing::Test {
protected:
  Png2ImgTest() {
    std::string dir = (std::filesystem::temp_directory_path() / "bokal-png2img-XXXXXX").string();
    if (!mkdtemp(dir.data())) std::abort();
    Folder = dir;
  }
  ~Png2ImgTest() override { std::filesystem::remove_all(Folder); }

  // A PNG file of w x h pixels whose colour at (x, y) is color(x, y).
  template <class F>
  std::string Png(const std::string& name, int w, int h, F color) {
    RgbImage image;
    image.Width = w;
    image.Height = h;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int shift : {16, 8, 0}) image.Pixels.push_back(color(x, y) >> shift & 0xFF);
    std::string path = (Folder / name).string(), why;
    EXPECT_TRUE(WritePng(path, image, why)) << why;
    return path;
  }

  std::filesystem::path Folder;
};

TEST(NearestColor, TakesTheClosestPaletteEntry) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(NearestColor(Palette16[i]), i);
  EXPECT_EQ(NearestColor(0x100000), 0);
  EXPECT_EQ(NearestColor(0xFE0101), 4) << "red";
  EXPECT_EQ(NearestColor(0xFF6060), 12) << "light red";
  EXPECT_EQ(NearestColor(0xA0A8A0), 7);
  EXPECT_EQ(NearestColor(0x606060), 8);
}

TEST(IconFile, PacksTwoPixelsABytePerRow) {
  // The colours 1 2 3 in the top row and 4 5 6 below.
  std::string rgb;
  for (int i : {1, 2, 3, 4, 5, 6})
    for (int shift : {16, 8, 0}) rgb += static_cast<char>(Palette16[i] >> shift & 0xFF);
  EXPECT_EQ(IconFile(3, 2, reinterpret_cast<const uint8_t*>(rgb.data())),
            std::string("\x02\x00\x01\x00\x12\x30\x45\x60", 8));
}

TEST_F(Png2ImgTest, TheIconDrawsThePictureInThePalette) {
  auto color = [](int x, int y) { return Palette16[(x + 3 * y) % 16]; };
  std::string png = Png("in.png", 37, 21, color), out = (Folder / "OUT.IMG").string(), why;
  ASSERT_TRUE(ConvertPng(png, out, why)) << why;
  std::string icon = Read(out);
  ASSERT_EQ(icon.size(), 4u + 19 * 21);
  EXPECT_EQ(icon.substr(0, 4), std::string("\x24\x00\x14\x00", 4));

  HeadlessHost host;
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  putimage(100, 50, icon.data(), icon.size(), COPY_PUT);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 37; ++x)
      ASSERT_EQ(getpixel(100 + x, 50 + y), static_cast<unsigned>((x + 3 * y) % 16))
          << x << "," << y;
  closegraph();
}

TEST_F(Png2ImgTest, APictureTooLargeForAnIconFileIsRefused) {
  struct {
    int W, H;
    bool Fits;
  } cases[] = {{362, 362, true}, {363, 363, false}, {65536, 1, true}, {65537, 1, false}};
  for (const auto& c : cases) {
    std::string png = Png("big.png", c.W, c.H, [](int, int) { return 0xFFFFFFu; });
    std::filesystem::path out = Folder / "BIG.IMG";
    std::filesystem::remove(out);
    std::string why;
    EXPECT_EQ(ConvertPng(png, out.string(), why), c.Fits) << c.W << " x " << c.H;
    EXPECT_EQ(std::filesystem::exists(out), c.Fits) << c.W << " x " << c.H;
    if (!c.Fits) {
      EXPECT_NE(why.find("big.png"), std::string::npos) << why;
    }
  }
}

TEST_F(Png2ImgTest, AFileThatIsNoPngIsRefused) {
  std::ofstream(Folder / "not.png") << "plain text";
  std::filesystem::path out = Folder / "OUT.IMG";
  std::string why;
  EXPECT_FALSE(ConvertPng((Folder / "not.png").string(), out.string(), why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_FALSE(ConvertPng((Folder / "missing.png").string(), out.string(), why));
  EXPECT_FALSE(std::filesystem::exists(out));
}

// Runs `convert` in a child process, as a user who is not root, and gives its exit status.
template <class F>
int AsUser(const std::filesystem::path& folder, F convert) {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(30);  // a conversion that waits is killed
    if (geteuid() == 0) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (lchown(e.path().c_str(), Nobody, Nobody) != 0) _exit(90);
      if (chown(folder.c_str(), Nobody, Nobody) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0)
        _exit(91);
    }
    _exit(convert() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What stands at the output and cannot be written stays as it was, and nothing else appears.
TEST_F(Png2ImgTest, WhatStandsAtAnUnwritableOutputStays) {
  const std::string png = Png("in.png", 64, 64, [](int, int) { return 0xFF0000u; });
  const std::filesystem::path out = Folder / "OUT.IMG";
  enum Kind { ReadOnly, EmptyFolder, Socket, Fifo, FullDisk };
  for (Kind kind : {ReadOnly, EmptyFolder, Socket, Fifo, FullDisk}) {
    std::filesystem::remove_all(out);
    int sock = -1;
    switch (kind) {
      case ReadOnly:
        std::ofstream(out) << "old icon";
        std::filesystem::permissions(out, std::filesystem::perms::owner_read);
        break;
      case EmptyFolder: std::filesystem::create_directory(out); break;
      case Socket: {
        sock = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", out.c_str());
        ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        break;
      }
      case Fifo: ASSERT_EQ(mkfifo(out.c_str(), 0666), 0); break;
      case FullDisk: std::ofstream(out) << std::string(4000, 'x'); break;
    }
    const auto before = std::filesystem::symlink_status(out).type();
    const int status = AsUser(Folder, [&] {
      if (kind == FullDisk) {
        // The disk is full after 1000 bytes: the icon file has 2052.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      std::string why;
      return ConvertPng(png, out.string(), why);
    });
    EXPECT_EQ(status, 1) << kind << " (-1: it waited until killed)";
    EXPECT_EQ(std::filesystem::symlink_status(out).type(), before) << kind;
    if (kind == ReadOnly) {
      EXPECT_EQ(Read(out), "old icon");
    }
    if (kind == FullDisk) {
      EXPECT_TRUE(Read(out) == std::string(4000, 'x')) << "the old icon was changed";
    }
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(Folder)) files += e.path() != out;
    EXPECT_EQ(files, 1) << kind << ": only in.png besides the output";
    if (sock >= 0) close(sock);
  }
  // /dev/full itself is no regular file either.
  std::string why;
  EXPECT_FALSE(ConvertPng(png, "/dev/full", why));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

// A regular file at the output is replaced as a whole.
TEST_F(Png2ImgTest, AnExistingIconIsReplacedWhole) {
  const std::string png = Png("in.png", 3, 2, [](int, int) { return 0xFFFFFFu; });
  const std::filesystem::path out = Folder / "OUT.IMG";
  std::ofstream(out) << std::string(500, 'x');
  std::string why;
  ASSERT_TRUE(ConvertPng(png, out.string(), why)) << why;
  EXPECT_EQ(Read(out), std::string("\x02\x00\x01\x00\xFF\xF0\xFF\xF0", 8));
}

// The input is read only when it is a regular file: a FIFO, which would wait for a writer
// for ever, and a folder are refused at once.
TEST_F(Png2ImgTest, AnInputThatIsNoRegularFileIsRefusedAtOnce) {
  const std::filesystem::path fifo = Folder / "in.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  for (const std::filesystem::path& in : {fifo, Folder}) {
    EXPECT_EXIT(
        {
          alarm(10);  // a conversion that waits is killed
          std::string why;
          const bool converted = ConvertPng(in.string(), (Folder / "OUT.IMG").string(), why);
          fprintf(stderr, "%s", why.c_str());
          _exit(converted ? 1 : 0);
        },
        testing::ExitedWithCode(0), "not a regular file");
    EXPECT_FALSE(std::filesystem::exists(Folder / "OUT.IMG"));
  }
}

void LimitAddressSpace(rlim_t bytes) {
  const rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_AS, &limit);
}

// A chunk that claims more bytes than the file holds is refused before anything is allocated
// for it: in a process that may take 512 MB, a 44-byte file whose text chunk claims 2 GB.
TEST_F(Png2ImgTest, AChunkLongerThanTheFileIsRefusedBeforeItCostsMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  const std::string png = Png("in.png", 4, 4, [](int, int) { return 0u; });
  std::string bytes = Read(png).substr(0, 33);  // the signature and the header chunk
  bytes += std::string("\x7F\xFF\xFF\xFF", 4) + "tEXt" + "abc";
  ASSERT_EQ(bytes.size(), 44u);
  std::ofstream(Folder / "claims.png", std::ios::binary) << bytes;
  EXPECT_EXIT(
      {
        LimitAddressSpace(512u << 20);
        std::string why;
        const bool converted =
            ConvertPng((Folder / "claims.png").string(), (Folder / "OUT.IMG").string(), why);
        fprintf(stderr, "%s", why.c_str());
        _exit(converted ? 1 : 0);
      },
      testing::ExitedWithCode(0), "claims.png: .*2147483647 bytes.* 44");
  EXPECT_FALSE(std::filesystem::exists(Folder / "OUT.IMG"));
}

// No icon goes into the folder of the devices, not even beside a device as root may.
TEST_F(Png2ImgTest, NoOutputGoesBesideTheDevices) {
  const std::string png = Png("in.png", 2, 2, [](int, int) { return 0u; });
  const std::string out = "/dev/bokal-test-" + std::to_string(getpid()) + ".img";
  std::string why;
  const bool converted = ConvertPng(png, out, why);
  const bool made = std::filesystem::exists(out);
  std::filesystem::remove(out);
  EXPECT_FALSE(converted);
  EXPECT_FALSE(made);
  EXPECT_NE(why.find(out), std::string::npos) << why;
}

// Only the conversion's own temporary file is removed beside the output: a user's file that
// begins as one does stays.
TEST_F(Png2ImgTest, AUsersFileBesideTheOutputStays) {
  const std::string png = Png("in.png", 2, 2, [](int, int) { return 0u; });
  const std::filesystem::path notes = Folder / (std::string(TemporaryPrefix) + "notes.txt");
  std::ofstream(notes) << "mine";
  std::string why;
  ASSERT_TRUE(ConvertPng(png, (Folder / "OUT.IMG").string(), why)) << why;
  EXPECT_EQ(Read(notes), "mine");
}

// The program shows the names it was given with their control bytes escaped.
TEST_F(Png2ImgTest, MessagesShowControlBytesEscaped) {
  const std::string in = (Folder / "\x1b[2J\a.png").string();
  int pipe_[2];
  ASSERT_EQ(pipe(pipe_), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_[1], 2);
    alarm(30);
    execl(BOKAL_PNG2IMG, BOKAL_PNG2IMG, in.c_str(), (Folder / "OUT.IMG").c_str(), nullptr);
    _exit(127);
  }
  close(pipe_[1]);
  std::string err;
  std::array<char, 512> b;
  for (ssize_t n; (n = read(pipe_[0], b.data(), b.size())) > 0;) err.append(b.data(), n);
  close(pipe_[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(err.find("\\x1B[2J\\x07.png"), std::string::npos) << err;
  EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
  EXPECT_EQ(err.find('\a'), std::string::npos) << err;
}

}  // namespace
