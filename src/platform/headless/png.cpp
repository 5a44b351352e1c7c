/*
 * Encodes an RGB picture with libpng. The path version opens and closes the file and words the
 * reason for a failure; the FILE version does the encoding and reports only success or failure.
 */
#include "platform/headless/png.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

bool WritePng(const std::string& path, const RgbImage& image, std::string& why) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    why = "cannot create " + path;
    return false;
  }
  if (!WritePng(file.get(), image)) {
    why = "cannot write " + path;
    return false;
  }
  return true;
}

bool WritePng(FILE* file, const RgbImage& image) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // On an error libpng jumps back to this setjmp, so failures in the calls below also end in this
  // cleanup.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, image.Width, image.Height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.Height; ++y)
    png_write_row(png, image.Pixels.data() + size_t(y) * image.Width * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may fail only when flushed, so success is decided after the flush.
  return std::fflush(file) == 0 && !std::ferror(file);
}
