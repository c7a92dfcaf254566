// Reading and writing the registry-export text of settings.reg. Texts are
// bytes of the UTF-8 code page; a text with control characters is written in
// the hex(1) form (UTF-16LE), where bytes that are not UTF-8 travel as the
// lone surrogates U+DC80..U+DCFF so that every text comes back unchanged.
#include "platform/posix/registry_text.h"

#include <cstdio>

#include "platform/posix/utf16.h"
#include "text/utf8.h"
#include "text/ascii.h"

namespace tavrolunde::platform::registry_text {

namespace {

// Parse compares the first line with this exactly, letter case included, and Serialize writes it
// back, so both sides have to change together.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kTextHex = "hex(1):";
constexpr std::string_view kDword = "dword:";

// Taking '\r' as well lets a file with CR LF line ends parse like one with LF, since Lines cuts
// only at '\n'.
std::string_view TrimEnd(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

std::string_view TrimStart(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// Gives -1 for anything that is no hex digit; callers test for that before they do arithmetic with
// the result.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = ascii::Lower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// A quoted text starting at text[0] == '"', backslash escaping the next
// character; `rest` gets what follows the closing quote.
std::optional<std::string> Unquote(std::string_view text, std::string_view& rest) {
  // The loop starts at 1 and takes the opening quote on trust, so callers check it first. `rest`
  // is set only on success; a text without a closing quote gives nothing and leaves it alone.
  std::string out;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '"') {
      rest = text.substr(i + 1);
      return out;
    }
    // Whatever follows a backslash is taken literally, so \" does not end the text and \n is just
    // the letter n.
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return std::nullopt;
}

// Escapes just the two characters that Unquote treats specially. A line break would pass through
// raw and split the line, which is why TextData sends such texts to the hex form.
std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The bytes of "hex:" / "hex(N):" data, or nothing when malformed.
std::optional<std::string> HexBytes(std::string_view list) {
  std::string bytes;
  list = TrimStart(TrimEnd(list));
  // Each round takes two digits and then a comma or the end. "41,00" gives the bytes 0x41 and
  // 0x00; a comma after the last pair is accepted, and an empty list gives no bytes rather than a
  // failure.
  while (!list.empty()) {
    if (list.size() < 2 || HexDigit(list[0]) < 0 || HexDigit(list[1]) < 0) return std::nullopt;
    bytes += static_cast<char>(HexDigit(list[0]) * 16 + HexDigit(list[1]));
    list = TrimStart(list.substr(2));
    if (list.empty()) break;
    if (list.front() != ',') return std::nullopt;
    list = TrimStart(list.substr(1));
  }
  return bytes;
}

std::optional<std::string_view> HexList(std::string_view data) {
  if (ascii::StartsWithIgnoringCase(data, "hex:")) return data.substr(4);
  if (!ascii::StartsWithIgnoringCase(data, "hex(")) return std::nullopt;
  // In "hex(1):41,00" the bracket closes at 5, so the type is the one character at 4 and the list
  // starts at 7. A close at 4 means "hex():", which has no type and is refused.
  const std::size_t close = data.find("):");
  if (close == std::string_view::npos || close == 4) return std::nullopt;
  for (char c : data.substr(4, close - 4)) {
    if (HexDigit(c) < 0) return std::nullopt;
  }
  return data.substr(close + 2);
}

// Accepts data of types that TextOf and NumberOf do not read, as long as its form is sound,
// because Serialize writes it back as it stands.
bool IsValidData(std::string_view data) {
  if (!data.empty() && data.front() == '"') {
    std::string_view rest;
    // The order matters: `rest` means something only once Unquote has succeeded. Anything but
    // blanks after the closing quote makes the data invalid.
    return Unquote(data, rest) && TrimEnd(rest).empty();
  }
  if (NumberOf(data)) return true;
  const auto list = HexList(data);
  return list && HexBytes(*list);
}

// Low byte first; `unit` must fit in 16 bits, so ToUtf16 splits larger codes beforehand.
void AppendUnit(std::string& out, uint32_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8);
}

std::string ToUtf16(std::string_view text) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    uint32_t code;
    std::size_t length = utf8::DecodeAt(text, pos, code);
    if (length == 0) {
      // A length of 0 marks a byte that does not decode. 0xFF, for example, becomes the unit
      // 0xDCFF, and stepping on by one byte keeps the loop moving.
      code = 0xDC00 | static_cast<unsigned char>(text[pos]);
      length = 1;
    }
    if (code >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600: its upper bits, 0x3D, give 0xD83D and its lower ten,
      // 0x200, give 0xDE00.
      AppendUnit(out, 0xD800 | ((code - 0x10000) >> 10));
      AppendUnit(out, 0xDC00 | ((code - 0x10000) & 0x3FF));
    } else {
      AppendUnit(out, code);
    }
    pos += length;
  }
  AppendUnit(out, 0);
  return out;
}

// One value line: "name"=data or @=data.
std::optional<Value> ParseValue(std::string_view line) {
  Value value;
  std::string_view rest;
  // The line must not be empty; Parse passes only lines that begin with '"' or '@'. For '@' the
  // name stays empty, which is how the default value is kept.
  if (line.front() == '@') {
    rest = line.substr(1);
  } else {
    auto name = Unquote(line, rest);
    if (!name) return std::nullopt;
    value.name = std::move(*name);
  }
  rest = TrimStart(rest);
  if (rest.empty() || rest.front() != '=') return std::nullopt;
  value.data = std::string(TrimEnd(TrimStart(rest.substr(1))));
  if (!IsValidData(value.data)) return std::nullopt;
  return value;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  // Using <= yields a last, perhaps empty, line after the final '\n', and one empty line for an
  // empty text.
  for (std::size_t pos = 0; pos <= text.size();) {
    const std::size_t end = text.find('\n', pos);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    lines.push_back(TrimEnd(text.substr(pos, stop - pos)));
    pos = stop + 1;
  }
  return lines;
}

}  // namespace

// One malformed line rejects the whole text, so a caller never gets part of the keys. Comments and
// blank lines are dropped, and a repeated header makes a second Key with the same path.
std::optional<std::vector<Key>> Parse(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.empty() || lines.front() != kHeader) return std::nullopt;
  std::vector<Key> keys;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = TrimStart(lines[i]);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']' || line.size() < 3) return std::nullopt;
      keys.push_back(Key{std::string(line.substr(1, line.size() - 2)), {}});
      continue;
    }
    if (keys.empty() || (line.front() != '"' && line.front() != '@')) return std::nullopt;
    // Hex data may go on over lines that end in a backslash.
    std::string joined(line);
    // A line ending in "41,00,\" followed by "  0a,00" joins to "41,00,0a,00". A backslash left on
    // the last line of the text stays in the data, which HexBytes then refuses.
    while (joined.back() == '\\' && joined.find("=hex") != std::string::npos &&
           i + 1 < lines.size()) {
      joined.pop_back();
      joined += TrimStart(lines[++i]);
    }
    auto value = ParseValue(joined);
    if (!value) return std::nullopt;
    keys.back().values.push_back(std::move(*value));
  }
  return keys;
}

std::string Serialize(const std::vector<Key>& keys) {
  std::string text = std::string(kHeader) + "\n";
  for (const Key& key : keys) {
    text += "\n[" + key.path + "]\n";
    for (const Value& value : key.values) {
      text += (value.name.empty() ? std::string("@") : Quote(value.name)) + "=" + value.data + "\n";
    }
  }
  return text;
}

// The pointer leads into `keys` and holds only until they are changed.
const std::string* FindData(const std::vector<Key>& keys, std::string_view path,
                            std::string_view name) {
  for (const Key& key : keys) {
    if (!ascii::EqualsIgnoringCase(key.path, path)) continue;
    for (const Value& value : key.values) {
      if (ascii::EqualsIgnoringCase(value.name, name)) return &value.data;
    }
    // The search ends at the first key with this path even when it lacks the name. SetData picks
    // the same key, so a value just set is the one found.
    return nullptr;
  }
  return nullptr;
}

void SetData(std::vector<Key>& keys, std::string_view path, std::string_view name,
             std::string data) {
  Key* target = nullptr;
  for (Key& key : keys) {
    if (ascii::EqualsIgnoringCase(key.path, path)) {
      target = &key;
      break;
    }
  }
  // The pointer comes from emplace_back itself, since growing the vector may move the keys.
  if (!target) target = &keys.emplace_back(Key{std::string(path), {}});
  for (Value& value : target->values) {
    if (ascii::EqualsIgnoringCase(value.name, name)) {
      value.data = std::move(data);
      return;
    }
  }
  target->values.push_back(Value{std::string(name), std::move(data)});
}

std::string TextData(std::string_view text) {
  bool plain = true;
  // The unsigned type keeps bytes from 0x80 up, as in UTF-8 letters, from counting as control
  // characters. Tab may stay in quotes.
  for (unsigned char c : text) plain = plain && (c >= 0x20 || c == '\t') && c != 0x7F;
  if (plain) return Quote(text);
  std::string data(kTextHex);
  const std::string units = ToUtf16(text);
  char byte[4];
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(units[i]));
    // "a\nb" becomes hex(1):61,00,0a,00,62,00,00,00, the last two bytes being the terminator from
    // ToUtf16.
    data += (i ? "," : "") + std::string(byte);
  }
  return data;
}

std::string NumberData(uint32_t number) {
  char data[32];
  std::snprintf(data, sizeof data, "dword:%08x", number);
  return data;
}

std::optional<std::string> TextOf(std::string_view data) {
  if (!data.empty() && data.front() == '"') {
    std::string_view rest;
    return Unquote(data, rest);
  }
  if (!ascii::StartsWithIgnoringCase(data, kTextHex)) return std::nullopt;
  const auto bytes = HexBytes(data.substr(kTextHex.size()));
  if (!bytes) return std::nullopt;
  // The data ends in the text's terminator; the escaped bytes of ToUtf16 come back.
  return utf16::ToUtf8(*bytes, {utf16::ByteOrder::Little, utf16::LoneSurrogate::RestoreByte,
                                /*endsAtZero=*/true});
}

std::optional<uint32_t> NumberOf(std::string_view data) {
  if (!ascii::StartsWithIgnoringCase(data, kDword)) return std::nullopt;
  const std::string_view digits = data.substr(kDword.size());
  // Eight hex digits fill 32 bits exactly, so the sum below cannot overflow. "dword:1f" gives 1 *
  // 16 + 15 = 31.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  uint32_t number = 0;
  for (char c : digits) {
    if (HexDigit(c) < 0) return std::nullopt;
    number = number * 16 + static_cast<uint32_t>(HexDigit(c));
  }
  return number;
}

}  // namespace tavrolunde::platform::registry_text
