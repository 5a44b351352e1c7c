// The page's link: the batch renderer's parameters in a query string, and "render".
#include <gtest/gtest.h>

#include "app/webquery.h"

// The commas in light arrive as %2C, so the list splits into its numbers only after decoding:
// 100%2C200%2C-300%2C1.5 becomes 100,200,-300,1.5, whose element 2 is -300.
TEST(PageLink, ReadsTheVesselTheRenderingAndTheOtherParameters) {
  PageLink link;
  std::string why;
  ASSERT_TRUE(
      ReadPageLink("?vessel=4&facets=6&render&alfa=30&light=100%2C200%2C-300%2C1.5", link, why))
      << why;
  EXPECT_TRUE(link.Render);
  EXPECT_EQ(link.Options.Vessel, 4);
  EXPECT_EQ(link.Options.Facets, 6);
  EXPECT_EQ(link.Options.Alfa, 30);
  ASSERT_TRUE(link.Options.Light);
  EXPECT_EQ((*link.Options.Light)[2], -300);
}

// A lone question mark and empty parts between ampersands count as no parameter at all, not as an
// unknown option.
TEST(PageLink, AnEmptyQueryIsTheStartValues) {
  for (const char* query : {"", "?", "?&&"}) {
    PageLink link;
    std::string why;
    EXPECT_TRUE(ReadPageLink(query, link, why)) << query;
    EXPECT_FALSE(link.Render);
    EXPECT_EQ(link.Options.Vessel, 3);
  }
}

TEST(PageLink, RefusesWhatIsWrongOrNotForThePage) {
  // Why is a part of the expected message, looked for with find, so the wording around it is free.
  // The escape %00 has two proper hex digits and is refused all the same, with the message that a
  // cut-off escape gets.
  const struct {
    const char* Query;
    const char* Why;
  } cases[] = {
      {"?vessel=7&render", "wrong value '7' for --vessel"},
      {"?vessel", "--vessel needs a value"},
      {"?render=1", "render takes no value"},
      {"?colour=red", "unknown option '--colour'"},
      {"?png", "'png' is not for the page"},
      {"?output=x.tga", "'output' is not for the page"},
      {"?alfa=3%", "not properly encoded"},
      {"?alfa=%00", "not properly encoded"},
      {"?threads=0", "wrong value '0' for --threads"},
  };
  for (const auto& c : cases) {
    PageLink link;
    std::string why;
    EXPECT_FALSE(ReadPageLink(c.Query, link, why)) << c.Query;
    EXPECT_NE(why.find(c.Why), std::string::npos) << c.Query << ": " << why;
  }
}
