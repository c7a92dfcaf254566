// Settings in the registry: values of one key under HKEY_CURRENT_USER. A save
// creates or opens the key, sets the value and closes the key, unchecked. A
// load walks the key's values and takes the first whose name matches without
// regard to case, so names stored in any case are found.
#include "platform/registry.h"

#include <windows.h>

#include <cstring>

#include "text/ascii.h"

namespace tavrolunde::platform {

namespace {

constexpr DWORD kMaxValueName = 127;

class Key {
 public:
  Key(std::string_view subKey, bool forWriting) {
    const std::string path(subKey);
    const LSTATUS status =
        forWriting ? ::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                                       REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key_, nullptr)
                   : ::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key_);
    if (status != ERROR_SUCCESS) key_ = nullptr;
  }
  ~Key() {
    if (key_) ::RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

struct Value {
  DWORD type = REG_NONE;
  std::string data;
};

// The first value whose name equals `name` ignoring case.
std::optional<Value> FindValue(std::string_view subKey, std::string_view name) {
  Key key(subKey, false);
  if (!key.get()) return std::nullopt;
  for (DWORD index = 0;; ++index) {
    char valueName[kMaxValueName + 1];
    DWORD nameLength = sizeof valueName;
    Value value;
    DWORD size = 0;
    LSTATUS status = ::RegEnumValueA(key.get(), index, valueName, &nameLength, nullptr,
                                     &value.type, nullptr, &size);
    if (status == ERROR_NO_MORE_ITEMS) return std::nullopt;
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) continue;
    if (!ascii::EqualsIgnoringCase(std::string_view(valueName, nameLength), name)) continue;
    // The value may grow between the two calls: ask again while it does.
    do {
      value.data.resize(size);
      nameLength = sizeof valueName;
      status = ::RegEnumValueA(key.get(), index, valueName, &nameLength, nullptr, &value.type,
                               reinterpret_cast<BYTE*>(value.data.data()), &size);
    } while (status == ERROR_MORE_DATA);
    if (status != ERROR_SUCCESS) return std::nullopt;
    value.data.resize(size);
    return value;
  }
}

class WindowsRegistry : public Registry {
 public:
  void SaveText(std::string_view subKey, std::string_view name, std::string_view text) override {
    Key key(subKey, true);
    if (!key.get()) return;
    const std::string data(text);
    ::RegSetValueExA(key.get(), std::string(name).c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(data.c_str()), static_cast<DWORD>(data.size() + 1));
  }

  void SaveNumber(std::string_view subKey, std::string_view name, uint32_t number) override {
    Key key(subKey, true);
    if (!key.get()) return;
    const DWORD data = number;
    ::RegSetValueExA(key.get(), std::string(name).c_str(), 0, REG_DWORD,
                     reinterpret_cast<const BYTE*>(&data), sizeof data);
  }

  std::optional<std::string> LoadText(std::string_view subKey, std::string_view name) override {
    const std::optional<Value> value = FindValue(subKey, name);
    if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ)) return std::nullopt;
    // Stored data may lack the terminating NUL: the text is what comes before
    // the first NUL, or all of it.
    return value->data.substr(0, value->data.find('\0'));
  }

  std::optional<uint32_t> LoadNumber(std::string_view subKey, std::string_view name) override {
    const std::optional<Value> value = FindValue(subKey, name);
    if (!value || value->type != REG_DWORD || value->data.size() < sizeof(DWORD)) return std::nullopt;
    DWORD number = 0;
    std::memcpy(&number, value->data.data(), sizeof number);
    return number;
  }
};

}  // namespace

std::unique_ptr<Registry> OpenRegistry(const Profile&) { return std::make_unique<WindowsRegistry>(); }

}  // namespace tavrolunde::platform
