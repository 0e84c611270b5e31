#include "platform/codepage.h"

#include <cerrno>
#include <stdexcept>

#include <iconv.h>

namespace quelmo {
namespace {

// One conversion descriptor per thread and direction, opened on first use.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts input; at a character the target cannot hold (or a bad source sequence), calls
  // onBad(remaining input) which appends a substitute and returns how many bytes to skip.
  template <typename OnBad>
  std::string Convert(std::string_view input, OnBad onBad) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // reset shift state
    std::string out;
    char buffer[1024];
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    while (inLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      const size_t rc = iconv(cd_, &in, &inLeft, &dst, &dstLeft);
      out.append(buffer, dst - buffer);
      if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
      const size_t skip = std::min(inLeft, onBad(std::string_view(in, inLeft), out));
      in += skip;
      inLeft -= skip;
    }
    return out;
  }

 private:
  iconv_t cd_;
};

// Length of the well-formed UTF-8 sequence at the start of s (RFC 3629), or 0 if it is not.
size_t WellFormedLength(std::string_view s) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;  // overlong
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;  // overlong
    if (c == 0xF4) hi = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  if (s.size() < len || b(1) < lo || b(1) > hi) return 0;
  for (size_t i = 2; i < len; ++i) {
    if (b(i) < 0x80 || b(i) > 0xBF) return 0;
  }
  return len;
}

}  // namespace

bool IsWellFormedUtf8(std::string_view s) {
  while (!s.empty()) {
    const size_t len = WellFormedLength(s);
    if (len == 0) return false;
    s.remove_prefix(len);
  }
  return true;
}

std::string Utf8ToCp932(std::string_view utf8) {
  if (!IsWellFormedUtf8(utf8)) return {};
  thread_local Converter toCp932("CP932", "UTF-8");
  return toCp932.Convert(utf8, [](std::string_view rest, std::string& out) {
    out.push_back('?');
    return WellFormedLength(rest);
  });
}

std::string Cp932ToUtf8(std::string_view cp932) {
  thread_local Converter toUtf8("UTF-8", "CP932");
  return toUtf8.Convert(cp932, [](std::string_view, std::string& out) {
    out.append("\xEF\xBF\xBD");
    return size_t{1};
  });
}

}  // namespace quelmo
