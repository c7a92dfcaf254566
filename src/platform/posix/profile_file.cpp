// Reading profile (INI) files on Linux by the rules the Windows reader follows
// (measured case by case): blanks and case do not matter in names, a matching
// quote pair around a value goes, the first duplicate wins, and nothing is an
// inline comment. The system code page is UTF-8, so a UTF-8 byte-order mark is
// skipped and UTF-16 files are turned into UTF-8.
#include "platform/profile_file.h"

#include <optional>

#include "platform/posix/plain_file_text.h"
#include "platform/posix/utf16.h"
#include "text/ascii.h"

namespace tavrolunde::platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}


// Language files are a few kilobytes; a larger file, or anything but a plain
// file, is read as missing.
constexpr std::size_t kMaxProfileBytes = 1 << 20;

// Without a byte-order mark the bytes are the text. UTF-16 after its mark:
// a lone surrogate becomes U+FFFD and a zero unit stays a NUL byte, where a
// value then ends as in a C buffer.
std::string DecodeText(std::string bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return bytes.substr(3);
  utf16::Rules rules{utf16::ByteOrder::Little, utf16::LoneSurrogate::Replace, /*endsAtZero=*/false};
  if (bytes.starts_with("\xFE\xFF")) {
    rules.order = utf16::ByteOrder::Big;
  } else if (!bytes.starts_with("\xFF\xFE")) {
    return bytes;
  }
  return utf16::ToUtf8(std::string_view(bytes).substr(2), rules);
}

// The next line of `text` from `pos`; CR LF, LF and CR all end a line.
std::string_view NextLine(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  const std::size_t end = text.find_first_of("\r\n", start);
  if (end == std::string_view::npos) {
    pos = text.size();
    return text.substr(start);
  }
  pos = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  return text.substr(start, end - start);
}

// A "[name]" line gives the trimmed name; "[name" without "]" is no header.
std::optional<std::string_view> SectionHeader(std::string_view line) {
  if (line.empty() || line.front() != '[') return std::nullopt;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// The value of `key` in the first section named `section` (keys before any
// header belong to the section ""), or nothing.
std::optional<std::string_view> FindValue(std::string_view text, std::string_view section,
                                          std::string_view key) {
  bool inSection = ascii::EqualsIgnoringCase(section, "");
  bool sectionSeen = inSection;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::string_view line = Trim(NextLine(text, pos));
    if (line.empty()) continue;
    if (const auto header = SectionHeader(line)) {
      if (inSection) return std::nullopt;  // only the first of duplicate sections counts
      inSection = !sectionSeen && ascii::EqualsIgnoringCase(*header, section);
      sectionSeen = sectionSeen || inSection;
      continue;
    }
    if (!inSection) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    if (ascii::EqualsIgnoringCase(Trim(line.substr(0, equals)), key)) return Unquote(Trim(line.substr(equals + 1)));
  }
  return std::nullopt;
}

// What a C caller sees in its buffer: the text up to a NUL, at most size - 1.
std::string FitBuffer(std::string_view text, std::size_t bufferSize) {
  if (bufferSize == 0) return {};
  text = text.substr(0, text.find('\0'));
  return std::string(text.substr(0, bufferSize - 1));
}

std::string DefaultValue(std::string_view defaultText, std::size_t bufferSize) {
  while (!defaultText.empty() && defaultText.back() == ' ') defaultText.remove_suffix(1);
  return FitBuffer(defaultText, bufferSize);
}

}  // namespace

std::string GetProfileString(const std::string& file, std::string_view section,
                             std::string_view key, std::string_view defaultText,
                             std::size_t bufferSize) {
  std::optional<std::string> bytes = ReadPlainFileText(file, kMaxProfileBytes);
  if (!bytes) return DefaultValue(defaultText, bufferSize);
  const std::string text = DecodeText(std::move(*bytes));
  const auto value = FindValue(text, Trim(section), Trim(key));
  if (!value) return DefaultValue(defaultText, bufferSize);
  return FitBuffer(*value, bufferSize);
}

}  // namespace tavrolunde::platform
