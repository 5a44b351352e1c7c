/*
 * Pins the starting values of the shared glass and liquid settings, the optical constants behind
 * each medium code, and what a primitive copies from them. Tests that change the shared values use
 * a fixture that saves them on construction and puts them back afterwards, so the tests do not
 * depend on their order.
 */
#include <gtest/gtest.h>

#include "objects/circle.h"
#include "objects/property.h"
#include "support/print_math.h"

namespace {

// Restores the shared glass and liquid values that a test changes.
class SharedValues : public testing::Test {
protected:
  // Runs after a failed assertion as well. Color_Water and Surf_Water are not saved, so a test
  // that changes them must add them here.
  void TearDown() override {
    m_Glass = glass;
    m_Water = water;
    Surf_Glass = surface;
    Color_Glass = colour;
  }
  // A new fixture is built for each test, so these initialisers copy the values before the test
  // body can change them.
  Material glass = m_Glass, water = m_Water;
  SurfaceProperty surface = Surf_Glass;
  Color colour = Color_Glass;
};

TEST(SharedValuesAtStart, GlassAndLiquid) {
  EXPECT_EQ(Color_Glass, Color(0, 0, 0.3));
  EXPECT_EQ(Color_Water, Color(0, 1, 0));
  const SurfaceProperty g = Surf_Glass, w = Surf_Water;
  EXPECT_EQ(g.Ka, 1);
  EXPECT_EQ(g.Kd, 0.2);
  EXPECT_EQ(g.Ks, 0.5);
  EXPECT_EQ(g.Kt, 0.8);
  EXPECT_EQ(g.p, 10);
  EXPECT_EQ(w.Ka, 1);
  EXPECT_EQ(w.Kd, 0);
  EXPECT_EQ(w.Ks, 0.5);
  EXPECT_EQ(w.Kt, 1);
  EXPECT_EQ(w.p, 10);
  EXPECT_EQ(m_Glass.Eta, 1.5);
  EXPECT_EQ(m_Glass.Kabs, 0.01);
  EXPECT_EQ(m_Water.Eta, 1.33);
  EXPECT_EQ(m_Water.Kabs, 0);
}

struct MediumCase {
  signed char Code;
  double Eta, Kabs;
};

class Medium : public testing::TestWithParam<MediumCase> {};

TEST_P(Medium, CodeGivesTheOpticalConstants) {
  Material m(GetParam().Code);
  EXPECT_EQ(m.Eta, GetParam().Eta);
  EXPECT_EQ(m.Kabs, GetParam().Kabs);
}

INSTANTIATE_TEST_SUITE_P(Material, Medium,
                         testing::Values(MediumCase{0, 1.00029, 0}, MediumCase{1, 1.33, 0},
                                         MediumCase{2, 1.5, 0.01}, MediumCase{3, 1.0, 0},
                                         MediumCase{-1, 1.0, 0}, MediumCase{4, 1.0, 0}),
                         [](const testing::TestParamInfo<MediumCase>& i) {
                           // Test names may not contain a minus sign, so -1 is spelt out.
                           // std::to_string promotes the code to int and gives its digits.
                           return i.param.Code < 0 ? std::string("CodeMinus1")
                                                   : "Code" + std::to_string(i.param.Code);
                         });

TEST_F(SharedValues, MaterialCopiesTheGlassWhenBuilt) {
  Material before(static_cast<signed char>(2));
  // Code 2 reads m_Glass at the moment of construction: the material built before this line keeps
  // 1.5 and 0.01, the one built after it gets 1.7 and 0.5.
  m_Glass = Material(1.7, 0.5);
  Material after(static_cast<signed char>(2));
  EXPECT_EQ(before.Eta, 1.5);
  EXPECT_EQ(before.Kabs, 0.01);
  EXPECT_EQ(after.Eta, 1.7);
  EXPECT_EQ(after.Kabs, 0.5);
}

TEST_F(SharedValues, EigenschaftSumsTheMediaAndCopiesTheLook) {
  Circle c(Point(0, 0, 0), Vector(0, 1, 0), 1);
  c.Eigenschaft(Color_Glass, 2, 1, Surf_Glass);
  // M holds the first medium and M12 the sum of both, so the other side can be recovered as 3 - 2
  // = 1.
  EXPECT_EQ(c.M, 2);
  EXPECT_EQ(c.M12, 3);
  // The sides the other way round: the first side's medium, the same sum.
  Circle d(Point(0, 0, 0), Vector(0, 1, 0), 1);
  d.Eigenschaft(Color_Glass, 1, 2, Surf_Glass);
  EXPECT_EQ(d.M, 1);
  EXPECT_EQ(d.M12, 3);
  // Changing the globals must not reach a primitive that is already set up, which shows that it
  // holds copies.
  Color_Glass = Color(1, 1, 1);
  Surf_Glass.Ks = 0;
  EXPECT_EQ(c.I, Color(0, 0, 0.3));
  EXPECT_EQ(c.SP.Ks, 0.5);
}

TEST(Object, FreshPrimitiveIsBlack) {
  // A local object gets no zeroed memory, so the constructors themselves must set the colour and
  // the link.
  Circle c(Point(0, 0, 0), Vector(0, 1, 0), 1);
  EXPECT_EQ(c.I, Color());
  EXPECT_EQ(c.Next, nullptr);
}

}  // namespace
