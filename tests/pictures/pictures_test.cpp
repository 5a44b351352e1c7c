// The pinned pictures: each case is rendered by the batch renderer's run on the headless
// machine, on 1, 2, 3 and 16 threads, and the SHA-256 of its Targa file must be the one
// written here. Any change of a picture byte fails its case. CI runs this table once more
// with glibc's code paths for processors without FMA and AVX2, and on arm64 under an
// emulator, where a program that starts a thread hangs, on one thread alone
// (BOKAL_PICTURE_THREADS="1").
#include <cstdlib>
#include <sstream>
#include <vector>

#include "app/fixture.h"
#include "support/pins.h"
#include "support/sha256.h"

namespace {

// The thread counts of BOKAL_PICTURE_THREADS, numbers apart; 1, 2, 3 and 16 without it.
std::vector<int> ThreadCounts() {
  const char* text = std::getenv("BOKAL_PICTURE_THREADS");
  if (!text) return {1, 2, 3, 16};
  std::istringstream in(text);
  std::vector<int> counts;
  for (int n; in >> n;) counts.push_back(n);
  return counts;
}

class PinnedPicture : public AppTest, public testing::WithParamInterface<Pin> {};

TEST_P(PinnedPicture, TargaHasItsPinnedDigest) {
  const std::vector<int> counts = ThreadCounts();
  ASSERT_FALSE(counts.empty()) << "BOKAL_PICTURE_THREADS names no thread count";
  for (int threads : counts) {
    const std::vector<uint8_t> tga = RenderCommandLine(GetParam().Options, threads);
    ASSERT_EQ(tga.size(), 18u + 4 + 200 * 480 * 3) << threads << " threads";
    EXPECT_EQ(Sha256(tga), GetParam().Sha256) << GetParam() << " on " << threads << " threads";
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PinnedPicture, testing::ValuesIn(Pins),
                         [](const testing::TestParamInfo<Pin>& i) { return i.param.Name; });

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(Sha256({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256({'a', 'b', 'c'}),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes: the length no longer fits into the first block.
  const std::string s = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  EXPECT_EQ(Sha256(std::vector<uint8_t>(s.begin(), s.end())),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

}  // namespace
