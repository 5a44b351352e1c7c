#pragma once
// The store of icon pictures: every picture file is loaded once and shared by name among
// the icons that show it, with a reference count.
#include "desktop/rect.h"

// The largest picture file: one image buffer of the graphics library.
constexpr long MaxImageSize = 65535;

// One picture of the store.
class AI_Item {
public:
  int Number = 0;         // picture number, unique for the run
  int Count = 0;          // how many icon pictures use it
  char* Name = nullptr;   // file name in upper case, owned
  char* Image = nullptr;  // the whole file: the graphics library's image data, owned
  unsigned Size = 0;      // bytes in Image
  AI_Item* Next = nullptr;

  // Copies `name`; takes over `image` of `size` bytes. Count 1.
  AI_Item(const char* name, char* image, unsigned size);
  ~AI_Item();
  AI_Item(const AI_Item&) = delete;
  AI_Item& operator=(const AI_Item&) = delete;

  void Draw(TRect R);
};

class AllImages {
public:
  static int Count;  // the number the next picture gets; only grows
  static AI_Item* First;

  // Loads the picture file `Fn` (made upper case in place) unless the store has it; sets
  // the extent of `R` from its header and returns its number.
  static int Read(char* Fn, TRect& R);
  // Puts a picture at the front of the store under a new number and returns the number.
  static int AddItem(const char* name, char* image, unsigned size);
  // One user less for picture `N`; the last one frees it.
  static void Delete(int N);
  static void Draw(int N, TRect R);
  // Frees every picture.
  static void Done();
};
