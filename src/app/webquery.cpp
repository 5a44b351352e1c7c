/*
 * Turns the page's query string into batch-renderer arguments. ReadPageLink splits the text at '&'
 * and at the first '=', decodes each half, and handles "render" itself. The other accepted
 * parameters are gathered as "--name=value" words, and ParseRenderOptions judges them in one call
 * after the loop.
 */
#include "app/webquery.h"

#include <algorithm>
#include <vector>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A name or value as a form sends it: '+' a space, "%XX" a byte. False for a '%' that is
// not followed by two hexadecimal digits, or a decoded zero byte.
bool Decode(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      c = ' ';
    } else if (c == '%') {
      // A '%' needs two characters after it. A short text or bad first digit makes hi -1, which
      // makes lo -1 too, so testing lo covers every case. "%2C" gives 2 * 16 + 12 = 44, a comma.
      const int hi = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
      const int lo = hi >= 0 ? HexDigit(text[i + 2]) : -1;
      if (lo < 0 || (hi == 0 && lo == 0)) return false;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    out += c;
  }
  return true;
}

}  // namespace

bool ReadPageLink(std::string_view query, PageLink& link, std::string& why) {
  if (!query.empty() && query[0] == '?') query.remove_prefix(1);
  static const char* const notForThePage[] = {"output", "o", "png", "quiet", "help", "version"};
  std::vector<std::string> words;
  while (!query.empty()) {
    const size_t amp = query.find('&');
    // Splitting comes before decoding, so an encoded '&' or '=' stays inside its name or value.
    const std::string_view part = query.substr(0, amp);
    query.remove_prefix(amp == std::string_view::npos ? query.size() : amp + 1);
    if (part.empty()) continue;
    const size_t eq = part.find('=');
    std::string name, value;
    if (!Decode(part.substr(0, eq), name) ||
        (eq != std::string_view::npos && !Decode(part.substr(eq + 1), value))) {
      why = "the link's parameter '" + std::string(part) + "' is not properly encoded";
      return false;
    }
    if (name == "render") {
      if (eq != std::string_view::npos) {
        why = "render takes no value";
        return false;
      }
      // A later parameter can still fail, so after false the caller must reset the link.
      link.Render = true;
      continue;
    }
    if (std::find(std::begin(notForThePage), std::end(notForThePage), name) !=
        std::end(notForThePage)) {
      why = "'" + name + "' is not for the page";
      return false;
    }
    words.push_back("--" + name + (eq == std::string_view::npos ? "" : "=" + value));
  }
  std::vector<const char*> argv;
  // The pointers are taken once words is complete, since a growing vector moves its strings.
  for (const std::string& w : words) argv.push_back(w.c_str());
  return ParseRenderOptions(int(argv.size()), argv.data(), link.Options, why);
}
