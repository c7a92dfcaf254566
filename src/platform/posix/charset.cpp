// Character sets through the C library's iconv, which knows every set a page
// is likely to declare. A converter lives for one call; titles are short.
#include "platform/charset.h"

#include <iconv.h>

#include <cerrno>

namespace tavrolunde::platform {

namespace {

class Converter {
 public:
  explicit Converter(const std::string& from) : handle_(iconv_open("UTF-8", from.c_str())) {}
  ~Converter() {
    if (Valid()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t Get() const { return handle_; }

 private:
  iconv_t handle_;
};

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::optional<std::string> ConvertToUtf8(std::string_view bytes, std::string_view charset) {
  const Converter converter{std::string(charset)};
  if (!converter.Valid()) return std::nullopt;
  std::string out;
  char buffer[1024];
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* to = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t done = iconv(converter.Get(), &in, &inLeft, &to, &room);
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    if (done != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // A byte the set does not define, or a sequence cut off at the end.
    out += kReplacement;
    if (errno == EINVAL) break;
    ++in;
    --inLeft;
  }
  return out;
}

std::string LegacyCharsetName() { return "windows-1252"; }

}  // namespace tavrolunde::platform
