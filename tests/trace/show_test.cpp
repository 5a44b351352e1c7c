#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "objects/plane.h"
#include "output/targa.h"
#include "output/vesa.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/videocard.h"
#include "trace/scene.h"

namespace {

// Misses every ray and remembers where each one started.
class Recorder : public Object {
public:
  mutable std::vector<Point> Origins;
  signed char Intersect(const Ray& ray, double&, Point&) const override {
    Origins.push_back(ray.P);
    return 0;
  }
  Vector Normal(const Point&) const override { return Vector(0, 0, 1); }
};

// Renders a rectangle into a Targa file in mode 112h and keeps the file's pixels.
class ShowTest : public testing::Test {
protected:
  HeadlessHost Host;
  std::filesystem::path File =
      std::filesystem::temp_directory_path() / ("show_test_" + std::to_string(getpid()) + ".tga");
  Scene S;
  VESA V;

  void SetUp() override {
    InstallCard(VideoCard());
    ASSERT_EQ(V.SetMode(0x112), 0);
  }
  void TearDown() override { std::filesystem::remove(File); }

  signed char Render(int x1, int y1, int x2, int y2) {
    Targa TGA(File.c_str(), x2 - x1, y2 - y1, "");
    return S.Show(x1, y1, x2, y2, &V, &TGA);
  }
  std::vector<uint8_t> Pixels() const {
    std::ifstream in(File, std::ios::binary);
    std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return std::vector<uint8_t>(b.begin() + 18, b.end());
  }
  // Blue byte of pixel (x, y) on the screen.
  uint8_t Screen(int x, int y) const { return Card().Memory[1920 * y + 3 * x]; }
};

TEST_F(ShowTest, WhiteSceneShowsTheFilterAtTheBorders) {
  // A white plane across the whole view, lit by its ambient term alone.
  Plane wall(Point(0, 0, 100), Vector(0, 0, 1));
  wall.Eigenschaft(Color(1, 1, 1), 0, 0, SurfaceProperty(1, 0, 0, 0, 1));
  S << &wall;
  const int w = 5, h = 4;
  ASSERT_EQ(Render(10, 20, 10 + w, 20 + h), 1);
  const std::vector<uint8_t> p = Pixels();
  ASSERT_EQ(p.size(), size_t(3 * w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int expected = 255;
      if (y == 0)
        expected = x == 0 ? 63 : 127;  // 0.25 and 0.5
      else if ((y == 1 && x == 0) || x == w - 1)
        expected = 191;  // 0.75
      for (int c = 0; c < 3; ++c) EXPECT_EQ(p[3 * (y * w + x) + c], expected) << x << "," << y;
      EXPECT_EQ(Screen(10 + x, 20 + y), expected) << "screen " << x << "," << y;
    }
}

TEST_F(ShowTest, SceneThatMissesEverywhereIsBlack) {
  Card().Memory.assign(Card().Memory.size(), 0x55);
  ASSERT_EQ(Render(0, 0, 6, 3), 1);
  for (uint8_t b : Pixels()) EXPECT_EQ(b, 0);
  EXPECT_EQ(Screen(5, 2), 0);
}

TEST_F(ShowTest, RaysStartAroundTheCentreOfTheRectangle) {
  struct Case {
    int x1, y1, x2, y2;
    int xc, yc;
  };
  const Case cases[] = {{0, 0, 5, 1, 2, 0}, {-3, -3, 0, 0, -1, -1}, {200, 0, 400, 2, 300, 1}};
  for (const Case& c : cases) {
    Recorder r;
    Scene scene;
    scene << &r;
    Targa TGA(File.c_str(), c.x2 - c.x1, c.y2 - c.y1, "");
    ASSERT_EQ(scene.Show(c.x1, c.y1, c.x2, c.y2, &V, &TGA), 1);
    ASSERT_EQ(r.Origins.size(), size_t((c.x2 - c.x1) * (c.y2 - c.y1)));
    // The default camera: columns along +x, rows along -y.
    const Point& first = r.Origins.front();
    EXPECT_EQ(first.X, c.x1 - c.xc) << c.x1;
    EXPECT_EQ(first.Y, -(c.y1 - c.yc)) << c.y1;
    const Point& last = r.Origins.back();
    EXPECT_EQ(last.X, c.x2 - 1 - c.xc) << c.x1;
  }
}

TEST_F(ShowTest, KeyDuringRow10StopsAfterRow10AndStaysWaiting) {
  Host.Idle(10);  // the key tests after rows 0 to 9 find nothing
  Host.Key('q');
  EXPECT_EQ(Render(0, 0, 4, 480), 0);
  EXPECT_EQ(Pixels().size(), size_t(3 * 4 * 11));
  ASSERT_EQ(KeysWaiting(), 1);
  EXPECT_EQ(getch(), 'q');
}

TEST_F(ShowTest, EmptyRectangleOutputsNothingAndTestsNoKey) {
  PushKey('q');
  EXPECT_EQ(Render(0, 5, 10, 5), 1);
  EXPECT_TRUE(Pixels().empty());
  EXPECT_EQ(KeysWaiting(), 1);
}

}  // namespace
