// The settings in Wine's registry under HKCU\Software\Tavrolunde: what the
// program stores comes back with its type and bytes, and values stored by
// anyone else (other letter case, another type, text without its NUL) are
// read the way the settings store promises. The key is removed before and
// after each test.
#include "platform/registry.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/options.h"
#include "app/settings_store.h"
#include "current_user.h"

namespace tavrolunde::platform {
namespace {

using namespace std::string_literals;

// Checks the settings store from both sides by pairing the port with direct Win32 registry calls.
// One test saves through the app's setting functions and inspects type and bytes with Stored; the
// other plants values with Store and reads them through registry_. RawValue carries a value
// between the raw calls and the expectations. Both tests share one key under HKEY_CURRENT_USER, so
// each relies on the fixture having removed it first.
struct RawValue {
  DWORD type = REG_NONE;
  std::string bytes;
};

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come first: it returns from SetUp when the user is not disposable, before anything is
    // deleted.
    TAVROLUNDE_NEEDS_DISPOSABLE_USER();
    ::RegDeleteTreeA(HKEY_CURRENT_USER, app::kSettingsKey);
  }
  void TearDown() override {
    // The flag is tested again because TearDown also runs after SetUp has skipped the test.
    if (testing::DisposableUser()) ::RegDeleteTreeA(HKEY_CURRENT_USER, app::kSettingsKey);
  }

  // The length passed is the size of bytes, so a row that wants its NUL counted must append it. A
  // failed assertion leaves only this function, and the calling test goes on.
  static void Store(const char* name, const RawValue& value) {
    ASSERT_EQ(::RegSetKeyValueA(HKEY_CURRENT_USER, app::kSettingsKey, name, value.type,
                                value.bytes.data(), static_cast<DWORD>(value.bytes.size())),
              ERROR_SUCCESS);
  }

  // Asks for the size first, then reads into a buffer of that size. RRF_NOEXPAND keeps variables
  // such as %TEMP% as they were stored. Failure of either call gives nullopt.
  static std::optional<RawValue> Stored(const char* name) {
    RawValue value;
    DWORD size = 0;
    if (::RegGetValueA(HKEY_CURRENT_USER, app::kSettingsKey, name, RRF_RT_ANY | RRF_NOEXPAND,
                       &value.type, nullptr, &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    value.bytes.resize(size);
    if (::RegGetValueA(HKEY_CURRENT_USER, app::kSettingsKey, name, RRF_RT_ANY | RRF_NOEXPAND,
                       &value.type, value.bytes.data(), &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    // The second call sets size to the bytes it delivered, which may be fewer than were asked for.
    value.bytes.resize(size);
    return value;
  }

  // Opened when the fixture is constructed, so before SetUp removes the key.
  std::unique_ptr<Registry> registry_ = OpenRegistry(Profile{});
};

// The number's bytes as they lie in memory, low byte first on Windows: 8 gives 08 00 00 00.
std::string Dword(uint32_t number) { return std::string(reinterpret_cast<const char*>(&number), 4); }

TEST_F(RegistryTest, StoredSettingsComeBackWithTheirTypes) {
  // A path at the field's limit (longer than a first read's buffer) with
  // bytes of the ANSI code page, and every option under its stored name.
  const std::string path = "C:\\Caf\xE9\\" + std::string(990, 'x');
  app::SaveTextSetting(*registry_, app::kSettingsKey, app::kLastPathSetting, path);
  app::SaveTextSetting(*registry_, app::kSettingsKey, app::kLanguageSetting, "german.lng");
  uint32_t number = 0;
  for (const app::OptionSpec& option : app::kOptions) {
    app::SaveNumberSetting(*registry_, app::kSettingsKey, option.storedName, number);
    // Runs 0, 8, 0xFFFFFFFF, then wraps to 7, 15, 23 and so on, so neighbouring options differ and
    // the largest value is covered.
    number = number == 8 ? 0xFFFFFFFF : number + 8;
  }

  EXPECT_EQ(app::LoadTextSetting(*registry_, app::kSettingsKey, app::kLastPathSetting), path);
  EXPECT_EQ(app::LoadTextSetting(*registry_, app::kSettingsKey, app::kLanguageSetting), "german.lng");
  const std::optional<RawValue> raw = Stored(app::kLastPathSetting);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(raw->bytes, path + '\0');
  // Restarts the same sequence, so the loop below must step exactly as the saving loop did.
  number = 0;
  for (const app::OptionSpec& option : app::kOptions) {
    const std::string name(option.storedName);
    SCOPED_TRACE(name);
    // The default 12345 never occurs in the sequence, so a value that failed to load cannot pass.
    EXPECT_EQ(app::LoadNumberSetting(*registry_, app::kSettingsKey, name, 12345), number);
    const std::optional<RawValue> stored = Stored(name.c_str());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(stored->bytes, Dword(number));
    number = number == 8 ? 0xFFFFFFFF : number + 8;
  }
}

TEST_F(RegistryTest, ValuesStoredByOthersReadAsPromised) {
  // These reads must precede the first Store, which creates the key.
  EXPECT_EQ(registry_->LoadText(app::kSettingsKey, "Language"), std::nullopt);  // no key yet
  EXPECT_EQ(registry_->LoadNumber(app::kSettingsKey, "LowPriority"), std::nullopt);

  // A number is expected only from a four-byte REG_DWORD: the same bytes as REG_BINARY, or a
  // two-byte REG_DWORD, give neither text nor number, and the string "8" stays text.
  const struct {
    const char* stored;
    RawValue value;
    const char* asked;
    std::optional<std::string> text;
    std::optional<uint32_t> number;
  } cases[] = {
      {"lowpriority", {REG_DWORD, Dword(8)}, "LowPriority", std::nullopt, 8},
      {"LANGUAGE", {REG_SZ, "french.lng"s + '\0'}, "Language", "french.lng", std::nullopt},
      {"LastFileName", {REG_SZ, "c:\\no-terminator.zip"}, "LastFileName", "c:\\no-terminator.zip",
       std::nullopt},
      {"Expanded", {REG_EXPAND_SZ, "%TEMP%\\x.zip"s + '\0'}, "expanded", "%TEMP%\\x.zip",
       std::nullopt},
      {"ShowAllURLs", {REG_SZ, "8"s + '\0'}, "ShowAllURLs", "8", std::nullopt},
      {"UseSystemColors", {REG_BINARY, Dword(8)}, "UseSystemColors", std::nullopt, std::nullopt},
      {"Short", {REG_DWORD, "\x08\x00"s}, "Short", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) Store(c.stored, c.value);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(registry_->LoadText(app::kSettingsKey, c.asked), c.text);
    EXPECT_EQ(registry_->LoadNumber(app::kSettingsKey, c.asked), c.number);
  }
  // Here the key exists and only the value is absent, unlike the reads at the start.
  EXPECT_EQ(registry_->LoadText(app::kSettingsKey, "Missing"), std::nullopt);
}

}  // namespace
}  // namespace tavrolunde::platform
