// The frame loop checks the blocks set aside for a rendering once after every row.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/headless/headless.h"
#include "platform/heap.h"
#include "support/fatal.h"
#include "trace/scene.h"
#include "trace/workers.h"

namespace {

// Damages the back guard of Block at the first ray of row Row of a 40-row rendering around row
// 20 (a camera row: y runs upwards), on whichever thread traces it.
class Damaging : public Object {
public:
  char* Block = nullptr;
  std::size_t Size = 0;
  int Row = 0;
  signed char Intersect(const Ray& ray, double&, Point&) const override {
    if (ray.P.Y == -(Row - 20) && !Done.exchange(true)) {
      unsigned char* past = reinterpret_cast<unsigned char*>(Block) + Size;
      std::atomic_ref(*past).fetch_xor(0x40, std::memory_order_relaxed);
    }
    return 0;
  }
  Vector Normal(const Point&) const override { return Vector(0, 0, 1); }

private:
  mutable std::atomic<bool> Done{false};
};

// Tests for a key after every row: a test after the damaged row ends the program with a status
// of its own.
class Rows : public FrameScreen, public FramePicture, public FrameKeys {
public:
  static constexpr int PastTheDamage = 99;
  int Damaged = 0;
  void PutRow(int, int, const Color*, int) override {}
  void PutRow(const Color*, int) override {}
  bool KeyWaiting() override {
    if (Row++ >= Damaged) _exit(PastTheDamage);
    fprintf(stderr, "row\n");
    return false;
  }

private:
  int Row = 0;
};

TEST(ShowDeathTest, DamageToABlockSetAsideIsError1AfterItsRow) {
  if (!HeapGuarded) GTEST_SKIP() << "the sanitizers stop the damaging write itself";
  for (int threads : {1, 8}) {
    for (int row : {0, 13, 39}) {
      // On one thread every row before the damaged one has been tested for a key; on more the
      // damage may come while rows ahead of those are traced.
      const std::string rows =
          threads == 1 ? "^(row\n){" + std::to_string(row) + "}" : std::string("^(row\n)*");
      EXPECT_FATAL(
          {
            HeadlessHost host;
            char* desktop = new char[45];  // made before the rendering, so set aside
            Damaging d;
            d.Block = desktop;
            d.Size = 45;
            d.Row = row;
            Scene S;
            S << &d;
            Rows out;
            out.Damaged = row;
            Workers pool(threads);
            SetAsideHeap aside;
            S.Show(0, 0, 8, 40, {&out, &out, &out}, pool);
          },
          errHeapDamaged, rows + "Ошибка #1 !\n\nScene::Show: Обнаружены ошибочные блоки памяти\n")
          << threads << " threads, row " << row;
    }
  }
}

}  // namespace
