// A high surrogate pairs only with the unit right after it; a pair cut short by
// the end of the text, or a unit that was not meant to pair, stays a lone
// surrogate and follows the caller's rule.
#include "platform/posix/utf16.h"

#include <cstdint>

#include "text/utf8.h"

namespace tavrolunde::platform::utf16 {

namespace {

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendLone(std::string& out, uint32_t unit, LoneSurrogate rule) {
  if (rule == LoneSurrogate::RestoreByte && unit >= 0xDC80 && unit <= 0xDCFF) {
    out += static_cast<char>(unit & 0xFF);
  } else {
    utf8::Append(out, 0xFFFD);
  }
}

}  // namespace

std::string ToUtf8(std::string_view bytes, Rules rules) {
  std::string out;
  out.reserve(bytes.size());
  auto unitAt = [&](std::size_t i) -> uint32_t {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return rules.order == ByteOrder::Big ? (first << 8 | second) : (second << 8 | first);
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const uint32_t unit = unitAt(i);
    if (unit == 0 && rules.endsAtZero) break;
    if (IsHighSurrogate(unit) && i + 3 < bytes.size() && IsLowSurrogate(unitAt(i + 2))) {
      utf8::Append(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00));
      i += 2;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      AppendLone(out, unit, rules.loneSurrogate);
    } else {
      utf8::Append(out, unit);
    }
  }
  return out;
}

}  // namespace tavrolunde::platform::utf16
