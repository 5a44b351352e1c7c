/*
 * Exercises the ray stack through its operators and named calls: order, capacity, links, whole
 * copies, heap use and the errors that end the program. An arrow pointing at the stack puts a
 * record and one pointing at the record takes it, whichever operand comes first. Exact heap counts
 * are compared only where HeapGuarded holds. The death tests build their host and stack inside the
 * statement that is expected to end the program.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/heap.h"
#include "support/fatal.h"
#include "support/print_math.h"
#include "trace/stack.h"

namespace {

// The distance d serves as a label, by which the tests tell one record from another.
StackItem Record(double d) {
  StackItem SI;
  SI.d = d;
  return SI;
}

TEST(Stack, StartsEmpty) {
  Stack S;
  EXPECT_EQ(S.Empty(), 1);
  EXPECT_EQ(S.Full(), 0);
  EXPECT_EQ(S.Look(), nullptr);
  EXPECT_EQ(S.MaxCount, 4);
}

TEST(Stack, HoldsFourRecords) {
  Stack S;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(S.Full(), 0);
    S << Record(i);
  }
  EXPECT_EQ(S.Full(), 1);
  EXPECT_EQ(S.Empty(), 0);
  EXPECT_EQ(S.Count, 4);
}

TEST(Stack, GetReturnsTheRecordsInReverseWithTheirLinks) {
  Stack S;
  S << Record(1);
  StackItem* bottom = S.Look();
  Record(2) >> S;
  StackItem* middle = S.Look();
  S << Record(3);
  StackItem SI;
  S >> SI;
  EXPECT_EQ(SI.d, 3);
  // A taken record keeps its link to the one that lay below it: 3 links to the address Look gave
  // for 2, and the last record links to null.
  EXPECT_EQ(SI.Link, middle);
  SI << S;
  EXPECT_EQ(SI.d, 2);
  EXPECT_EQ(SI.Link, bottom);
  S >> SI;
  EXPECT_EQ(SI.d, 1);
  EXPECT_EQ(SI.Link, nullptr);
  EXPECT_EQ(S.Empty(), 1);
}

TEST(Stack, DropFreesTheTopRecordAndUncoversTheOneBelow) {
  Stack S;
  S << Record(1);
  StackItem* bottom = S.Look();
  // Counted with one record already in place, so putting and dropping the second must cancel out.
  const std::size_t before = HeapInUse();
  S << Record(2);
  S.Drop();
  EXPECT_EQ(S.Look(), bottom);
  EXPECT_EQ(S.Count, 1);
  if (HeapGuarded) {
    EXPECT_EQ(HeapInUse(), before);
  }
  S.Drop();
  EXPECT_EQ(S.Empty(), 1);
  EXPECT_EQ(S.Look(), nullptr);
}

TEST(Stack, LookGivesTheTopRecordItself) {
  Stack S;
  S << Record(1) << Record(2);
  EXPECT_EQ(S.Look()->d, 2);
  S.Look()->Is = Color(0.5, 0.25, 1);
  StackItem SI;
  S >> SI;
  EXPECT_EQ(SI.Is, Color(0.5, 0.25, 1));
  // Only record 2 was coloured through Look; record 1 below it still has its default.
  EXPECT_EQ(S.Look()->Is, Color());
}

TEST(Stack, RecordsAreCopiedWhole) {
  StackItem SI;
  SI.Type = RayType::p;
  SI.Dir = Vector(0, 0, 1);
  SI.P = Point(1, 2, 3);
  SI.It = Color(0.1, 0.2, 0.3);
  SI.M = 2;
  SI.n = Vector(0, 1, 0);
  Stack S;
  S << SI;
  // Wiped so that the values checked below can only come from the stack.
  SI = StackItem();
  S >> SI;
  EXPECT_EQ(SI.Type, RayType::p);
  EXPECT_EQ(SI.Dir, Vector(0, 0, 1));
  EXPECT_EQ(Vector(SI.P), Vector(1, 2, 3));
  EXPECT_EQ(SI.It, Color(0.1, 0.2, 0.3));
  EXPECT_EQ(SI.M, 2);
  EXPECT_EQ(SI.n, Vector(0, 1, 0));
}

TEST(Stack, DestructorFreesWhatIsLeft) {
  if (!HeapGuarded) GTEST_SKIP() << "the sanitizers' heap counts no blocks; they find leaks";
  const std::size_t before = HeapInUse();
  {
    Stack S;
    S << Record(1) << Record(2) << Record(3);
    // Each record costs exactly sizeof(StackItem) in the count.
    EXPECT_EQ(HeapInUse(), before + 3 * sizeof(StackItem));
  }
  EXPECT_EQ(HeapInUse(), before);
}

// The put with i = 4 is the fifth and goes beyond the four places.
TEST(StackDeathTest, PutOnAFullStackIsError6) {
  EXPECT_FATAL(
      {
        HeadlessHost host;
        Stack S;
        for (int i = 0; i < 5; ++i) S << Record(i);
      },
      6, "Ошибка #6 !\n\nПереполнение стека \\(Stack Overflow\\)\n");
}

TEST(StackDeathTest, GetOrDropFromAnEmptyStackIsError5) {
  for (bool drop : {false, true}) {
    EXPECT_FATAL(
        {
          HeadlessHost host;
          Stack S;
          if (drop)
            S.Drop();
          else
            S.Get();
        },
        5, "Ошибка #5 !\n\nСтек пуст\n");
  }
}

// One record is put before the damage, so that Get and Drop do not end with the empty-stack error
// instead. The volatile pointer and index keep the compiler from reasoning about the write past
// the block. Drop is expected to report under the name Stack::Get.
TEST(StackDeathTest, DamagedHeapIsFoundByPutGetAndDrop) {
  if (!HeapGuarded) GTEST_SKIP() << "the sanitizers stop the damaging write itself";
  enum Step { Put, Get, Drop };
  for (Step step : {Put, Get, Drop}) {
    EXPECT_FATAL(
        {
          HeadlessHost host;
          Stack S;
          S << Record(1);
          char* volatile block = new char[8];
          volatile std::size_t past = 8;
          block[past] = 0;  // one byte past the end
          if (step == Put)
            S << Record(2);
          else if (step == Get)
            S.Get();
          else
            S.Drop();
        },
        1,
        step == Put ? "Stack::Put: Обнаружены ошибочные блоки памяти"
                    : "Stack::Get: Обнаружены ошибочные блоки памяти");
  }
}

}  // namespace
