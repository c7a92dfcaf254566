// The text form of a registry export, as settings.reg keeps it:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Tavrolunde]
//   "Name"="text with \\ and \" escaped"
//   "Number"=dword:00000008
//   "Lines"=hex(1):41,00,0a,00,00,00      (text holding control characters)
//
// Each value keeps its data text as written after '=', so values of types the
// program never reads survive a save untouched.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrolunde::platform::registry_text {

struct Value {
  std::string name;  // "" for the default value "@"
  std::string data;  // the text after '=', continuation lines joined
};

struct Key {
  std::string path;  // "HKEY_CURRENT_USER\Software\Tavrolunde"
  std::vector<Value> values;
};

// Nothing when the text is not a well-formed export.
std::optional<std::vector<Key>> Parse(std::string_view text);
std::string Serialize(const std::vector<Key>& keys);

// Key paths and value names match without regard to ASCII case; the first of
// duplicates counts.
const std::string* FindData(const std::vector<Key>& keys, std::string_view path,
                            std::string_view name);
// Sets the value, keeping the letter case of a name already there.
void SetData(std::vector<Key>& keys, std::string_view path, std::string_view name,
             std::string data);

std::string TextData(std::string_view text);
std::string NumberData(uint32_t number);
// The text or number a data text holds; nothing for another type.
std::optional<std::string> TextOf(std::string_view data);
std::optional<uint32_t> NumberOf(std::string_view data);

}  // namespace tavrolunde::platform::registry_text
