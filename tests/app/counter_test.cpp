/*
 * Checks how the number for the next picture is read, taken and written as a two-byte file beside
 * the pictures. Reading at start-up turns damaged contents into 0, while taking a number recovers
 * from them by looking at the pictures in the folder, and names the file on stderr. The paths are
 * relative to the current folder, and PICT is made by each test that needs it; one test leaves it
 * out to get the error.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "app/application.h"
#include "app/counter.h"
#include "fixture.h"

namespace {

class CounterTest : public AppTest {};

TEST_F(CounterTest, StartUpReadsOnlyAWholeCounterInRange) {
  struct Case {
    std::vector<uint8_t> Bytes;
    int16_t Expected;
  };
  // The low byte comes first: 0F 27 is 0x270F, 9999, the highest number accepted, and 10 27 is
  // 10000, already refused. FF FF would be -1 as a signed number. One byte or three are refused
  // whatever they hold.
  const Case cases[] = {
      {{0x2A, 0x00}, 42}, {{0x0F, 0x27}, 9999}, {{0x10, 0x27}, 0}, {{0xFF, 0xFF}, 0},
      {{0xFF, 0x7F}, 0},  {{0x05}, 0},          {{}, 0},           {{0x05, 0x00, 0x07}, 0},
  };
  std::filesystem::create_directory("PICT");
  for (const Case& c : cases) {
    WriteBytes(CounterFile, c.Bytes);
    EXPECT_EQ(ReadPictureCounter(), c.Expected) << testing::PrintToString(c.Bytes);
  }
  std::filesystem::remove(CounterFile);
  EXPECT_EQ(ReadPictureCounter(), 0) << "missing file";
}

// A damaged counter goes on after the highest picture of the folder, and says so.
TEST_F(CounterTest, DamagedCounterTakesTheNumberAfterTheHighestPicture) {
  struct Case {
    std::vector<uint8_t> Bytes;
    std::vector<const char*> Pictures;
    int16_t Expected;
  };
  // In the first case pict0007.dat counts and gives 8; the .txt file and the name with only two
  // digits do not, or the answer would be 13. After 9999 no number is left in range, so the last
  // case gives 0.
  const Case cases[] = {
      {{}, {"pict0004.tga", "pict0007.dat", "pict0012.txt", "pict12.tga"}, 8},
      {{0x05}, {"pict0000.tga"}, 1},
      {{0x05, 0x00, 0x07}, {"pict0003.png"}, 4},
      {{0x10, 0x27}, {"pict0000.tga", "pict0001.dat"}, 2},  // 10000
      {{0xFF, 0xFF}, {}, 0},
      {{0x01}, {"pict9999.tga"}, 0},
  };
  for (const Case& c : cases) {
    // Pictures left from the case before would raise the highest number.
    std::filesystem::remove_all("PICT");
    std::filesystem::create_directory("PICT");
    WriteBytes(CounterFile, c.Bytes);
    for (const char* p : c.Pictures) WriteBytes(std::string("PICT/") + p, {1});
    ::Folder pictures("PICT");
    const char* refused = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(TakePictureNumber(pictures, true, refused), c.Expected)
        << testing::PrintToString(c.Bytes);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("PICT/pict_num.dat"), std::string::npos) << said;
  }
  // The last case left pict9999.tga in the folder, so 42 also shows that a whole counter is taken
  // without regard to the pictures.
  WriteBytes(CounterFile, {0x2A, 0x00});
  ::Folder pictures("PICT");
  const char* refused = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(TakePictureNumber(pictures, true, refused), 42);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a whole counter is taken silently";
}

// A counter that is no regular file is refused with the reason, and not waited on.
TEST_F(CounterTest, CounterThatIsNoRegularFileIsRefused) {
  std::filesystem::create_directory("PICT");
  // Nobody writes to this pipe, so a plain blocking open for reading would hang the test here.
  ASSERT_EQ(mkfifo(CounterFile, 0666), 0);
  ::Folder pictures("PICT");
  const char* refused = nullptr;
  EXPECT_EQ(TakePictureNumber(pictures, false, refused), -1);
  EXPECT_STREQ(refused, "not a regular file");
}

// The counter is written as exactly two bytes, little-endian.
TEST_F(CounterTest, WriteGivesExactlyTwoBytes) {
  std::filesystem::create_directory("PICT");
  ::Folder pictures("PICT");
  WholeFile counter(pictures);
  // Two different bytes, so that a swapped order would show.
  EXPECT_EQ(WritePictureCounter(counter, 0x1234), nullptr);
  EXPECT_EQ(Bytes("PICT/" + counter.Name()), (std::vector<uint8_t>{0x34, 0x12}));
}

// PICT is not made here: neither the folder object nor the WholeFile reports that, and the reason
// comes out of the write.
TEST_F(CounterTest, WriteThatCannotBeMadeGivesTheReason) {
  ::Folder missing("PICT");
  WholeFile counter(missing);
  EXPECT_STREQ(WritePictureCounter(counter, 1), strerror(ENOENT));
}

TEST_F(CounterTest, ApplicationStartsWithTheStoredCounterAndTheStartValues) {
  std::filesystem::create_directory("PICT");
  WriteBytes(CounterFile, {0x10, 0x00});
  Application A{WithoutDesktop()};
  EXPECT_EQ(A.PictN, 16);
  EXPECT_EQ(A.Type, 3);
  for (signed char f : {A.fw2, A.fw3, A.fw4, A.fw5, A.fw6, A.fw7}) EXPECT_EQ(f, 1);
  EXPECT_EQ(A.fgr, 0);
  EXPECT_EQ(A.grcount, 10);
  // In radians; the camera's window shows it as 11.3099 degrees.
  EXPECT_DOUBLE_EQ(A.Alfa, 0.19739555984988078);
  EXPECT_EQ(A.L.C.X, 100);
  EXPECT_EQ(A.L.C.Y, 150);
  EXPECT_EQ(A.L.C.Z, -100);
  EXPECT_TRUE(A.L.I == Color(1, 1, 1));
  EXPECT_EQ(A.Keys.First, nullptr);
}

}  // namespace
