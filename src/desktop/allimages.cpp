#include "desktop/allimages.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "desktop/readfile.h"
#include "desktop/upcase.h"
#include "platform/error.h"
#include "platform/graphics.h"

int AllImages::Count = 0;
AI_Item* AllImages::First = nullptr;

namespace {

// The extent of a picture from its header: width - 1 and height - 1, 16-bit little-endian.
// Bytes missing at the end of a short file count as 0.
void SetExtent(TRect& R, const char* image, unsigned size) {
  auto byte = [&](unsigned i) { return i < size ? static_cast<unsigned char>(image[i]) : 0; };
  R.dX = byte(0) | byte(1) << 8;
  R.dY = byte(2) | byte(3) << 8;
}

std::string UpperCase(std::string s) {
  UpCase(s.data());
  return s;
}

// Opens a picture file named the DOS way: '\' separates folders and letter case does not
// matter. The name as written comes first; otherwise each part of the path is looked up in
// its folder without regard to case. Only a regular file is a picture file; anything else
// is refused without waiting on it.
FILE* OpenPicture(const char* Fn) {
  namespace fs = std::filesystem;
  std::string name = Fn;
  if (name.empty()) return nullptr;
  std::replace(name.begin(), name.end(), '\\', '/');
  fs::path path = name;
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    fs::path found = path.is_absolute() ? path.root_path() : fs::path(".");
    for (const fs::path& part : path.relative_path()) {
      if (part == "." || part == "..") {
        found /= part;
        continue;
      }
      const std::string wanted = UpperCase(part.string());
      fs::path match;
      for (const fs::directory_entry& e : fs::directory_iterator(found, ec)) {
        if (UpperCase(e.path().filename().string()) == wanted) {
          match = e.path().filename();
          break;
        }
      }
      if (match.empty()) return nullptr;
      found /= match;
    }
    path = found;
  }
  return OpenRegularFile(path.c_str());
}

}  // namespace

AI_Item::AI_Item(const char* name, char* image, unsigned size)
    : Count(1), Name(new char[std::strlen(name) + 1]), Image(image), Size(size) {
  std::strcpy(Name, name);
}

AI_Item::~AI_Item() {
  delete[] Name;
  delete[] Image;
  _Check("AI_Item::~AI_Item");
}

void AI_Item::Draw(TRect R) {
  if (Image) putimage(R.P.X, R.P.Y, Image, Size, COPY_PUT);
}

int AllImages::Read(char* Fn, TRect& R) {
  UpCase(Fn);
  for (AI_Item* a = First; a; a = a->Next) {
    if (std::strcmp(a->Name, Fn) == 0) {
      SetExtent(R, a->Image, a->Size);
      ++a->Count;
      return a->Number;
    }
  }
  std::unique_ptr<FILE, int (*)(FILE*)> f(OpenPicture(Fn), std::fclose);
  if (!f) error(errFileNotFound, Fn);
  struct stat st;
  if (fstat(fileno(f.get()), &st) != 0) error(errFileNotFound, Fn);
  if (st.st_size > MaxImageSize) error(errImageTooLarge, Fn);
  const unsigned size = static_cast<unsigned>(st.st_size);
  std::unique_ptr<char[]> image(new char[size]);
  // A read error, or a file that shrank meanwhile, leaves no picture.
  if (std::fread(image.get(), 1, size, f.get()) != size || std::ferror(f.get()))
    error(errFileNotFound, Fn);
  f.reset();
  SetExtent(R, image.get(), size);
  _Check("AllImages::Read");
  return AddItem(Fn, image.release(), size);
}

int AllImages::AddItem(const char* name, char* image, unsigned size) {
  AI_Item* a = new AI_Item(name, image, size);
  a->Number = Count;
  a->Next = First;
  First = a;
  return Count++;
}

void AllImages::Delete(int N) {
  AI_Item** link = &First;
  while (*link && (*link)->Number != N) link = &(*link)->Next;
  if (AI_Item* a = *link) {
    if (--a->Count == 0) {
      *link = a->Next;
      delete a;
    }
  }
  _Check("AllImages::Delete");
}

void AllImages::Draw(int N, TRect R) {
  for (AI_Item* a = First; a; a = a->Next) {
    if (a->Number == N) {
      a->Draw(R);
      return;
    }
  }
}

void AllImages::Done() {
  while (AI_Item* a = First) {
    First = a->Next;
    delete a;
  }
  _Check("AllImages::Done");
}
