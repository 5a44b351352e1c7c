// Each step that frees or links memory checks the heap and names itself when it finds the
// heap damaged.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>

#include "desktop/allimages.h"
#include "desktop/images.h"
#include "desktop/windows.h"
#include "platform/heap.h"
#include "toolkit_fixture.h"

namespace {

class ChecksTest : public ToolkitTest {
protected:
  ChecksTest() {
    Write("A.IMG", Picture(4, 4, 1));
    Write("B.IMG", Picture(4, 4, 2));
    Write("wins.dat", "[1]\nX = 5\n[2]\nTEXT = 3, 1, 2, 3, 4, \"T\"\n");
  }
  void SetUp() override {
    if (!HeapGuarded) GTEST_SKIP() << "the sanitizer build uses the sanitizers' own heap";
  }
};

// Damages the guard word after a block of its own; the block is handed to the outside, so
// that the compiler keeps it.
char* volatile Damaged;
void DamageTheHeap() {
  Damaged = new char[8];
  volatile std::ptrdiff_t past = 8;
  Damaged[past] = static_cast<char>(Damaged[past] ^ 0x5A);
}

int Load(const char* file) {
  std::string name = file;
  TRect R;
  return AllImages::Read(name.data(), R);
}

struct Check {
  const char* Label;
  std::function<void()> Prepare;  // runs on a sound heap
  std::function<void()> Act;      // meets the damage first at the check named Label
};

TEST_F(ChecksTest, EveryCheckNamesItsPlace) {
  TWindows* W = nullptr;
  Images* icon = nullptr;
  int n = 0;
  const Check checks[] = {
      {"AllImages::Read", [] {}, [] { Load("A.IMG"); }},
      {"AllImages::Delete",
       [&] {
         n = Load("A.IMG");
         Load("A.IMG");
       },
       [&] { AllImages::Delete(n); }},
      {"AI_Item::~AI_Item", [&] { n = Load("A.IMG"); }, [&] { AllImages::Delete(n); }},
      {"AllImages::Done", [] {}, [] { AllImages::Done(); }},
      {"Image::~Image1",
       [&] {
         char names[] = "A.IMG\", \"B.IMG";
         TRect R;
         icon = new Images(names, R);
       },
       [&] { delete icon; }},
      {"TWindows::AddItem", [&] { W = new TWindows; }, [&] { W->Read(1); }},
      {"TWindow::AddItem", [&] { W = new TWindows; }, [&] { W->Read(2); }},
      {"WItem::~WItem",
       [&] {
         W = new TWindows;
         W->Read(2);
       },
       [&] { W->Delete(2); }},
      {"TWindows::Delete", [&] { W = new TWindows; }, [&] { W->Delete(2); }},
      {"TWindows::HandleEvent",
       [&] {
         W = new TWindows;
         W->Read(1);
       },
       [&] {
         TEvent e;
         W->HandleEvent(e);
       }},
  };
  for (const Check& c : checks) {
    EXPECT_FATAL(
        {
          c.Prepare();
          DamageTheHeap();
          c.Act();
        },
        1, std::string(c.Label) + ": Обнаружены ошибочные блоки памяти")
        << c.Label;
  }
}

}  // namespace
