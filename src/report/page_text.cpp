// Reading a page's text. Pages declare their character set by many labels;
// the ones that mean Latin-1 or ASCII are read as windows-1252, as browsers
// read them, and a UTF-16 label on 8-bit bytes is read as UTF-8. Bytes that
// are not UTF-8 never pass as UTF-8: they become U+FFFD.
#include "report/page_text.h"

#include <cstdint>

#include "platform/charset.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace tavrolunde::report {

namespace {

// Finds the character set label in HTTP headers or in markup, turns page bytes into UTF-8 with it,
// and reads or measures character references. HeaderCharset and MetaCharset both leave the label
// parsing to CharsetAfter and return an empty string when there is none, which PageTextAsUtf8
// takes as "nothing declared". Choosing between the two labels is left to the caller.
// CharacterReferenceLength and DecodeCharacterReferences share NumericReference, so both agree on
// what a numeric reference is. The functions keep no state between calls.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The first test holds only for capital letters. Anything outside this set, such as ";", a quote
// or a carriage return, ends the label.
bool IsCharsetByte(char c) {
  return ascii::Lower(c) != c || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == ':';
}

// The value after "charset" in `text`: blanks, "=", blanks, an optional quote,
// then the label.
std::string CharsetAfter(std::string_view text) {
  // Only the first "charset" in the text counts; if no "=" follows it, the result is empty.
  const std::size_t at = ascii::FindIgnoringCase(text, "charset", 0);
  if (at == std::string_view::npos) return {};
  std::size_t k = at + 7;
  while (k < text.size() && text[k] == ' ') ++k;
  if (k >= text.size() || text[k] != '=') return {};
  ++k;
  while (k < text.size() && (text[k] == ' ' || text[k] == '"' || text[k] == '\'')) ++k;
  std::size_t end = k;
  while (end < text.size() && IsCharsetByte(text[end])) ++end;
  return std::string(text.substr(k, end - k));
}

bool IsUtf8Label(std::string_view label) {
  for (std::string_view name : {"utf-8", "utf8", "unicode-1-1-utf-8", "utf-16", "utf-16le", "utf-16be"}) {
    if (ascii::EqualsIgnoringCase(label, name)) return true;
  }
  return false;
}

bool IsLatin1Label(std::string_view label) {
  for (std::string_view name : {"iso-8859-1", "iso8859-1", "latin1", "l1", "us-ascii", "ascii",
                                "iso_8859-1", "cp819", "ibm819"}) {
    if (ascii::EqualsIgnoringCase(label, name)) return true;
  }
  return false;
}

// Valid sequences kept, every other byte a U+FFFD.
std::string RepairedUtf8(std::string_view bytes, bool& valid) {
  std::string out;
  out.reserve(bytes.size());
  valid = true;
  for (std::size_t k = 0; k < bytes.size();) {
    uint32_t code = 0;
    // A length of 0 means no valid sequence starts here. Stepping one byte then keeps the loop
    // moving and lets decoding resume at the next byte: 61 E4 62 becomes "a", U+FFFD, "b".
    const std::size_t length = utf8::DecodeAt(bytes, k, code);
    if (length == 0) {
      valid = false;
      out += kReplacement;
      ++k;
    } else {
      out.append(bytes.substr(k, length));
      k += length;
    }
  }
  return out;
}

std::string InLegacyCharset(std::string_view bytes, const std::string& charset) {
  // When the system cannot convert from this set, the bytes are repaired as UTF-8, so the caller
  // still gets valid text.
  if (auto converted = platform::ConvertToUtf8(bytes, charset)) return *std::move(converted);
  bool valid = false;
  return RepairedUtf8(bytes, valid);
}

struct NamedReference {
  std::string_view name;
  std::string_view text;
};

constexpr NamedReference kNamedReferences[] = {
    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", " "}};

// The code point of a numeric reference at the start of `text` and its
// length; length 0 when there is none.
std::size_t NumericReference(std::string_view text, uint32_t& code) {
  if (text.size() < 4 || text[0] != '&' || text[1] != '#') return 0;
  const bool hex = text[2] == 'x' || text[2] == 'X';
  std::size_t k = hex ? 3 : 2;
  const std::size_t digitsStart = k;
  uint64_t value = 0;
  // Eight digits at most, so the value stays below 2^32 and cannot overflow. A ninth digit stands
  // where the ";" is required, and the whole is then no reference.
  for (; k < text.size() && k - digitsStart < 8; ++k) {
    const char c = ascii::Lower(text[k]);
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) break;
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
  }
  if (k == digitsStart || k >= text.size() || text[k] != ';') return 0;
  // Zero, surrogates and values past the Unicode range become U+FFFD, yet the reference still
  // counts as read. "&#xE4;" gives 14 * 16 + 4 = 228 and length 6.
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) value = 0xFFFD;
  code = static_cast<uint32_t>(value);
  return k + 1;
}

}  // namespace

std::string HeaderCharset(std::string_view headers) {
  for (std::size_t start = 0; start < headers.size();) {
    std::size_t end = headers.find('\n', start);
    if (end == std::string_view::npos) end = headers.size();
    const std::string_view line = headers.substr(start, end - start);
    // The first Content-Type line decides, even when it names no charset.
    if (ascii::StartsWithIgnoringCase(line, "content-type:")) return CharsetAfter(line);
    start = end + 1;
  }
  return {};
}

std::string MetaCharset(std::string_view page) {
  for (std::size_t at = ascii::FindIgnoringCase(page, "<meta", 0); at != std::string_view::npos;
       at = ascii::FindIgnoringCase(page, "<meta", at + 5)) {
    const std::size_t end = page.find('>', at);
    // A tag without ">" runs to the end of the page.
    const std::string charset = CharsetAfter(page.substr(at, end == std::string_view::npos ? end : end - at));
    if (!charset.empty()) return charset;
  }
  return {};
}

std::string PageTextAsUtf8(std::string_view bytes, std::string_view declaredCharset) {
  bool valid = false;
  if (IsUtf8Label(declaredCharset)) return RepairedUtf8(bytes, valid);
  if (IsLatin1Label(declaredCharset)) return InLegacyCharset(bytes, "windows-1252");
  if (!declaredCharset.empty()) {
    if (auto converted = platform::ConvertToUtf8(bytes, declaredCharset)) return *std::move(converted);
  }
  // Reached with no label or one the system could not convert. Only here does invalid UTF-8 lead
  // to the legacy set; under a declared UTF-8 label it is just repaired.
  std::string text = RepairedUtf8(bytes, valid);
  return valid ? text : InLegacyCharset(bytes, platform::LegacyCharsetName());
}

std::size_t CharacterReferenceLength(std::string_view text) {
  if (text.empty() || text[0] != '&') return 0;
  uint32_t code = 0;
  if (const std::size_t length = NumericReference(text, code)) return length;
  std::size_t k = 1;
  while (k < text.size() && k < 32 && ((text[k] >= 'a' && text[k] <= 'z') || (text[k] >= 'A' && text[k] <= 'Z') ||
                                        (text[k] >= '0' && text[k] <= '9'))) {
    ++k;
  }
  // The name is not looked up: "&foo;" gives 5, while "&;" and an unterminated "&amp" give 0.
  return k > 1 && k < text.size() && text[k] == ';' ? k + 1 : 0;
}

// A single pass that never rereads its output, so "&amp;lt;" becomes "&lt;" and not "<".
std::string DecodeCharacterReferences(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t k = 0; k < text.size();) {
    if (text[k] == '&') {
      uint32_t code = 0;
      if (const std::size_t length = NumericReference(text.substr(k), code)) {
        utf8::Append(out, code);
        k += length;
        continue;
      }
      bool named = false;
      for (const NamedReference& reference : kNamedReferences) {
        // Names match in exact case and with their ";". An unlisted one such as "&auml;" is copied
        // byte by byte.
        if (text.substr(k, reference.name.size()) == reference.name) {
          out += reference.text;
          k += reference.name.size();
          named = true;
          break;
        }
      }
      if (named) continue;
    }
    out += text[k++];
  }
  return out;
}

}  // namespace tavrolunde::report
