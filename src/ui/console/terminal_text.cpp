// Decoding is strict UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF): a terminal that is lenient about such bytes could otherwise be led
// into reading a control sequence out of them.
#include "ui/console/terminal_text.h"

#include <cstdint>

namespace tavrolunde::console {

namespace {

// Length of the valid UTF-8 character at text[i], or 0 when it is not valid.
std::size_t Utf8Length(std::string_view text, std::size_t i, uint32_t& codePoint) {
  // Plain char may be signed, and then a byte such as 0xC2 would be negative and pass the "< 0x80"
  // test as ASCII.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  // The smallest code point that needs this many bytes; a smaller result is an overlong form. C0
  // AF decodes to 0x2F, below 0x80, and is refused.
  uint32_t minimum = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  // A character cut off by the end of the text is invalid, and this test keeps the loop from
  // reading past that end.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C2 9B starts as 0x02 and becomes 0x9B.
    codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
  }
  if (codePoint < minimum || codePoint > 0x10FFFF) return 0;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
  return length;
}

// Judges the decoded code point, not the bytes, so a C1 control written as the two bytes C2 9B is
// caught as well.
bool IsControl(uint32_t codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

void AppendEscaped(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
}

}  // namespace

std::string PrintableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // Tested before the single CR below, which would otherwise turn the pair into two blanks.
    if (text.substr(i, 2) == "\r\n") {
      out += ' ';
      i += 2;
      continue;
    }
    uint32_t codePoint = 0;
    const std::size_t length = Utf8Length(text, i, codePoint);
    if (length == 0) {
      out += '?';
      ++i;
    } else if (codePoint == '\r' || codePoint == '\n' || codePoint == '\t') {
      out += ' ';
      ++i;
    } else if (IsControl(codePoint)) {
      out += '?';
      i += length;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string EscapedText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    uint32_t codePoint = 0;
    const std::size_t length = Utf8Length(text, i, codePoint);
    if (length == 0) {
      AppendEscaped(out, text.substr(i, 1));
      ++i;
      continue;
    }
    if (IsControl(codePoint)) {
      AppendEscaped(out, text.substr(i, length));
    } else if (codePoint == '\\') {
      // Without the doubling, a literal \x41 in the text would look the same as an escaped byte.
      out += "\\\\";
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

// Counts lead bytes and takes their continuation bytes along, so `end` stays on a character
// boundary if the input is valid UTF-8, as PrintableText returns it. "aéb" cut to 2 columns keeps
// 3 bytes; 0 columns give an empty string.
std::string CutToColumns(std::string_view printable, std::size_t columns) {
  std::size_t used = 0;
  std::size_t end = 0;
  while (end < printable.size() && used < columns) {
    ++end;
    // Continuation bytes belong to the character just started.
    while (end < printable.size() && (static_cast<unsigned char>(printable[end]) & 0xC0) == 0x80) {
      ++end;
    }
    ++used;
  }
  return std::string(printable.substr(0, end));
}

}  // namespace tavrolunde::console
