/*
 * Keeps an icon's pictures in a ring whose First is the one drawn. Each Image holds only a number,
 * one counted use of a picture in the AllImages store.
 */
#include "desktop/images.h"

#include <string>

#include "desktop/allimages.h"
#include "desktop/words.h"
#include "platform/error.h"

Image::Image(char* Fn, TRect& R) : NImage(AllImages::Read(Fn, R)) {}

Image::~Image() {
  _Check("Image::~Image1");
  AllImages::Delete(NImage);
  _Check("Image::~Image2");
}

void Image::Draw(TRect R, char Active) { AllImages::Draw(NImage, R + PointXY(Active, Active)); }

Images::Images(char* str, TRect& R) {
  do {
    std::string name = ReadWord(str, "\"");
    AddImage(name.data(), R);
    DelChar(str, ", \"");
  } while (*str);
}

Images::~Images() {
  // Count ends the loop, as the ring has no null link.
  for (int i = 0; i < Count; ++i) {
    Image* next = First->Next;
    delete First;
    First = next;
  }
  _Check("Images::~Images");
}

// The new picture becomes First: after names A, B and C, C is drawn and R has its extent.
void Images::AddImage(char* Fn, TRect& R) {
  Image* p = new Image(Fn, R);
  if (!First) {
    p->Next = p;
  } else {
    Image* last = First;
    for (int i = 1; i < Count; ++i) last = last->Next;
    last->Next = p;
    p->Next = First;
  }
  First = p;
  ++Count;
}

void Images::Draw(TRect R, char Active) {
  if (Count > 1) Active = 0;
  First->Draw(R, Active);
}
