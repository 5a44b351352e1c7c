// bokal-png2img IN.png OUT.IMG: makes an icon file for wins.dat from a PNG picture.
#include <cstdio>
#include <string>

#include "platform/answer.h"
#include "platform/codepage.h"
#include "platform/heap.h"
#include "png2img.h"

namespace {

constexpr const char* Usage =
    "usage: bokal-png2img IN.png OUT.IMG\n"
    "       bokal-png2img --help | --version\n";

}  // namespace

int main(int argc, char* argv[]) {
  EndWhenMemoryRunsOut("bokal-png2img");
  const std::string first = argc > 1 ? argv[1] : "";
  // The options count only when they stand alone: with a second argument, --help is taken as the
  // name of the input file.
  if (argc == 2 && first == "--help")
    return Answer("bokal-png2img",
                  std::string(Usage) +
                      "\nMakes an icon file for the desktop's wins.dat from a PNG picture.\n");
  if (argc == 2 && first == "--version")
    return Answer("bokal-png2img", "bokal-png2img " BOKAL_VERSION "\n");
  // Wrong usage exits with 2, a failed conversion with 1, so a calling script can tell them apart.
  if (argc != 3) {
    std::fputs(Usage, stderr);
    return 2;
  }
  std::string why;
  if (!ConvertPng(argv[1], argv[2], why)) {
    // The reason quotes file names from the command line, so control bytes in them are escaped
    // before they reach the terminal.
    std::fprintf(stderr, "bokal-png2img: %s\n", Printable(why).c_str());
    return 1;
  }
  return 0;
}
