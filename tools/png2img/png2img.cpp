#include "png2img.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "output/replacement.h"
#include "output/wholefile.h"
#include "platform/screenimage.h"

namespace {

// The largest icon file: one image buffer of the graphics library.
constexpr size_t MaxIconSize = 65535;
// The largest PNG file read: far more than the picture of any icon needs.
constexpr size_t MaxPngSize = 16u << 20;
constexpr char Signature[] = "\x89PNG\r\n\x1A\n";
constexpr size_t SignatureSize = 8;
constexpr size_t ChunkHead = 8, ChunkFrame = 12;  // a chunk's length and type, and its check

size_t IconSize(size_t width, size_t height) { return 4 + (width + 1) / 2 * height; }

// Reads the file `in` whole, when it is a regular file no larger than MaxPngSize. Opened
// without waiting, so that a FIFO is refused and not waited on.
bool ReadInput(const std::string& in, std::string& bytes, std::string& why) {
  const int fd = open(in.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = in + ": " + strerror(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0)
    why = in + ": " + strerror(errno);
  else if (!S_ISREG(st.st_mode))
    why = in + ": not a regular file";
  else if (size_t(st.st_size) > MaxPngSize)
    why = in + ": a file of " + std::to_string(st.st_size) +
          " bytes, more than a picture for an icon needs (" + std::to_string(MaxPngSize) + ")";
  else
    bytes.resize(size_t(st.st_size));
  ssize_t got = 1;
  for (size_t at = 0; why.empty() && at < bytes.size() && got > 0; at += size_t(got))
    if ((got = pread(fd, bytes.data() + at, bytes.size() - at, off_t(at))) <= 0)
      why = in + ": " + (got < 0 ? strerror(errno) : "the file shrank while it was read");
  close(fd);
  return why.empty();
}

// Whether each chunk of a PNG file claims no more bytes than the file holds: the PNG library
// takes the memory that a chunk claims before it reads the chunk. A file that is no PNG, or
// ends early, is left to the library to refuse.
bool ChunksFit(const std::string& in, const std::string& png, std::string& why) {
  if (png.compare(0, SignatureSize, Signature, SignatureSize) != 0) return true;
  for (size_t at = SignatureSize; at + ChunkHead <= png.size();) {
    const auto byte = [&](size_t i) { return uint32_t(uint8_t(png[at + i])); };
    const uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    if (uint64_t(length) + ChunkFrame > png.size() - at) {
      why = in + ": damaged: a chunk claims " + std::to_string(length) +
            " bytes, more than the file's " + std::to_string(png.size());
      return false;
    }
    if (png.compare(at + 4, 4, "IEND") == 0) break;
    at += ChunkFrame + length;
  }
  return true;
}

}  // namespace

int NearestColor(uint32_t rgb) {
  auto channel = [](uint32_t c, int shift) { return static_cast<int>(c >> shift & 0xFF); };
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    long distance = 0;
    for (int shift : {16, 8, 0}) {
      long d = channel(rgb, shift) - channel(Palette16[i], shift);
      distance += d * d;
    }
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

std::string IconFile(int width, int height, const uint8_t* rgb) {
  std::string file(IconSize(width, height), '\0');
  file[0] = static_cast<char>((width - 1) & 0xFF);
  file[1] = static_cast<char>((width - 1) >> 8 & 0xFF);
  file[2] = static_cast<char>((height - 1) & 0xFF);
  file[3] = static_cast<char>((height - 1) >> 8 & 0xFF);
  const size_t row = (width + 1) / 2;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = rgb + (static_cast<size_t>(y) * width + x) * 3;
      int color = NearestColor(p[0] << 16 | p[1] << 8 | p[2]);
      file[4 + y * row + x / 2] |= static_cast<char>(x % 2 ? color : color << 4);
    }
  }
  return file;
}

bool ConvertPng(const std::string& in, const std::string& out, std::string& why) {
  std::string bytes;
  if (!ReadInput(in, bytes, why) || !ChunksFit(in, bytes, why)) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    why = in + ": " + image.message;
    return false;
  }
  // Checked before anything is allocated: the picture must fit one icon file, and its width
  // the 16 bits of the header.
  if (image.width > 65536) {
    why = in + ": a picture " + std::to_string(image.width) +
          " pixels wide is wider than an icon may be (65536)";
    png_image_free(&image);
    return false;
  }
  if (IconSize(image.width, image.height) > MaxIconSize) {
    why = in + ": a picture of " + std::to_string(image.width) + " x " +
          std::to_string(image.height) + " pixels needs an icon file of " +
          std::to_string(IconSize(image.width, image.height)) + " bytes, more than " +
          std::to_string(MaxIconSize);
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  const png_color black{0, 0, 0};  // transparent parts become black
  if (!png_image_finish_read(&image, &black, rgb.data(), 0, nullptr)) {
    why = in + ": " + image.message;
    return false;
  }
  const std::string file = IconFile(image.width, image.height, rgb.data());
  // Written beside the output and put in place when whole: what stands there stays until
  // then, and stays for good when anything fails. Only a regular file that this user may
  // write is replaced.
  const size_t slash = out.rfind('/');
  const Folder folder(slash == std::string::npos ? "." : slash == 0 ? "/" : out.substr(0, slash));
  const std::string name = out.substr(slash == std::string::npos ? 0 : slash + 1);
  const auto refused = [&](const char* reason) {
    why = out + ": " + reason;
    return false;
  };
  if (name.empty()) return refused(strerror(EISDIR));
  if (folder.Fd < 0) return refused(strerror(folder.Error));
  if (folder.OfDevices()) return refused("a folder of devices");
  if (IsTemporaryName(name)) return refused("a name of the program's temporary files");
  if (const char* reason = folder.NotReplaceable(name)) return refused(reason);
  WholeFile icon(folder);
  if (!icon.F) return refused(strerror(icon.Error));
  fwrite(file.data(), 1, file.size(), icon.F);
  if (const char* reason = icon.Flush()) return refused(reason);
  const FolderLock lock(folder);
  folder.RemoveLeftovers(lock);  // of conversions that were killed
  if (const char* reason = folder.NotReplaceable(name)) return refused(reason);
  const Placement set[] = {{&icon, name}};
  size_t failed;
  if (const char* reason = PutInPlace(folder, lock, set, failed)) return refused(reason);
  return true;
}
