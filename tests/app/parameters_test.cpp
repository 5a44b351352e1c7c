#include <cmath>
#include <cstdlib>

#include "app/application.h"
#include "app/parameters.h"
#include "fixture.h"

namespace {

class ParametersTest : public AppTest {};

TEST_F(ParametersTest, CameraAngleOutside0To90Becomes10Degrees) {
  struct Case {
    const char* Text;
    double Radians;
  };
  const Case cases[] = {{"45", M_PI / 4},         {"90", M_PI / 2},        {"0", 0},
                        {"91", 10 * M_PI / 180},  {"-5", 10 * M_PI / 180}, {"", 0},
                        {"nan", 10 * M_PI / 180}, {"30abc", M_PI / 6}};
  for (const Case& c : cases) {
    Application A{WithoutDesktop()};
    ASSERT_EQ(SetParameter(A, 61, atof(c.Text)), 1);
    EXPECT_DOUBLE_EQ(A.Alfa, c.Radians) << '"' << c.Text << '"';
  }
}

TEST_F(ParametersTest, LightNearTheAxisIsPushedOut) {
  struct Case {
    uint16_t Command;
    double x, Expected;
  };
  const Case cases[] = {{71, 50, 100},    {71, -50, 100}, {71, -100, -100}, {71, 150, 150},
                        {71, 100, 100},   {73, 0, -100},  {73, 99.9, -100}, {73, 100, 100},
                        {73, -120, -120}, {72, 0, 0},     {72, -3, -3}};
  for (const Case& c : cases) {
    Application A{WithoutDesktop()};
    ASSERT_EQ(SetParameter(A, c.Command, c.x), 1);
    const double got = c.Command == 71 ? A.L.C.X : c.Command == 72 ? A.L.C.Y : A.L.C.Z;
    EXPECT_EQ(got, c.Expected) << c.Command << " with " << c.x;
  }
}

TEST_F(ParametersTest, IntensityGoesToAllThreeComponents) {
  Application A{WithoutDesktop()};
  SetParameter(A, 74, 0.5);
  EXPECT_TRUE(A.L.I == Color(0.5, 0.5, 0.5));
}

TEST_F(ParametersTest, FacetsAreTruncatedAndKeptIn8Bits) {
  struct Case {
    double x;
    int Expected;
  };
  const Case cases[] = {{7.9, 7}, {300, 44}, {-1.5, -1}, {200, -56}, {1e30, 0}, {NAN, 0}};
  for (const Case& c : cases) {
    Application A{WithoutDesktop()};
    SetParameter(A, 15, c.x);
    EXPECT_EQ(A.grcount, c.Expected) << c.x;
  }
}

TEST_F(ParametersTest, GlassAndLiquidValuesInCommandOrder) {
  Application A{WithoutDesktop()};
  for (int i = 0; i < 10; ++i) {
    SetParameter(A, GlassCommands[i], 1 + i);
    SetParameter(A, LiquidCommands[i], 11 + i);
  }
  EXPECT_EQ(m_Glass.Eta, 1);
  EXPECT_EQ(m_Glass.Kabs, 2);
  EXPECT_EQ(Surf_Glass.Ka, 3);
  EXPECT_EQ(Surf_Glass.Kd, 4);
  EXPECT_EQ(Surf_Glass.Ks, 5);
  EXPECT_EQ(Surf_Glass.Kt, 6);
  EXPECT_EQ(Surf_Glass.p, 7);
  EXPECT_TRUE(Color_Glass == Color(8, 9, 10));
  EXPECT_EQ(m_Water.Eta, 11);
  EXPECT_EQ(m_Water.Kabs, 12);
  EXPECT_EQ(Surf_Water.Ka, 13);
  EXPECT_EQ(Surf_Water.p, 17);
  EXPECT_TRUE(Color_Water == Color(18, 19, 20));
  EXPECT_EQ(SetParameter(A, 16, 1), 0) << "rendering is no parameter";
}

TEST_F(ParametersTest, LiquidPresets) {
  struct Case {
    int Preset;
    SurfaceProperty S;
    Material M;
    Color C;
  };
  const Case cases[] = {
      {1, SurfaceProperty(0, 0, 0.5, 1, 10), Material(1.36, 0), Color(0, 0, 0)},
      {2, SurfaceProperty(1, 0, 0.5, 1, 10), Material(1.36, 0), Color(1, 0, 0)},
      {3, SurfaceProperty(1, 0, 0.5, 1, 10), Material(1.33, 0), Color(0, 1, 0)},
      {4, SurfaceProperty(1, 0.2, 0.2, 0.2, 50), Material(1.33, 0.2), Color(1, 1, 1)},
  };
  for (const Case& c : cases) {
    Application A{WithoutDesktop()};
    m_Water = Material(9, 9);
    LiquidPreset(A, c.Preset);
    EXPECT_EQ(Surf_Water.Ka, c.S.Ka) << c.Preset;
    EXPECT_EQ(Surf_Water.Kd, c.S.Kd) << c.Preset;
    EXPECT_EQ(Surf_Water.Ks, c.S.Ks) << c.Preset;
    EXPECT_EQ(Surf_Water.Kt, c.S.Kt) << c.Preset;
    EXPECT_EQ(Surf_Water.p, c.S.p) << c.Preset;
    EXPECT_EQ(m_Water.Eta, c.M.Eta) << c.Preset;
    EXPECT_EQ(m_Water.Kabs, c.M.Kabs) << c.Preset;
    EXPECT_TRUE(Color_Water == c.C) << c.Preset;
  }
}

}  // namespace
