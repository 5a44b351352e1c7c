// bokal-png2img IN.png OUT.IMG: makes an icon file for wins.dat from a PNG picture.
#include <cstdio>
#include <string>

#include "png2img.h"

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bokal-png2img IN.png OUT.IMG\n");
    return 2;
  }
  std::string why;
  if (!ConvertPng(argv[1], argv[2], why)) {
    std::fprintf(stderr, "bokal-png2img: %s\n", why.c_str());
    return 1;
  }
  return 0;
}
