// The pinned pictures: each case is rendered by the batch renderer's run on the headless
// machine, and the SHA-256 of its Targa file must be the one written here. Any change of a
// picture byte fails its case. CI runs this table once more with glibc's code paths for
// processors without FMA and AVX2.
#include <vector>

#include "app/fixture.h"
#include "support/pins.h"
#include "support/sha256.h"

namespace {

class PinnedPicture : public AppTest, public testing::WithParamInterface<Pin> {};

TEST_P(PinnedPicture, TargaHasItsPinnedDigest) {
  const std::vector<uint8_t> tga = RenderCommandLine(GetParam().Options);
  ASSERT_EQ(tga.size(), 18u + 4 + 200 * 480 * 3);
  EXPECT_EQ(Sha256(tga), GetParam().Sha256) << GetParam();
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
