// Settings in settings.reg, the registry-export text: values round-trip with
// their types, names match ignoring case, other values survive a save, and a
// damaged file gives nothing, is left alone by loads and kept aside by a save.
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "platform/posix/stores.h"
#include "support/scratch.h"
#include "support/test_profile.h"

namespace tavrolunde::platform {
namespace {

using namespace std::literals;
using testing::ReadFileBytes;
using testing::ScratchFolder;
using testing::WriteFileBytes;

// Saves and loads values through a registry opened on a scratch settings file, and compares the
// file's bytes with the expected export text. The fixture opens the registry before any file
// exists, and several tests write or replace the file afterwards, so loads and saves have to work
// from what is on disk at that moment. Keys are given without their root, which the file spells
// out as HKEY_CURRENT_USER. Content that cannot be read ends up beside the file under the added
// suffix ".damaged" at the next save.
constexpr std::string_view kKey = "Software\\Tavrolunde";

class RegistryTest : public ::testing::Test {
 protected:
  // The fixture does not create the "config" folder, so a first save must work without it; tests
  // that write the file themselves create the folder first.
  std::string File() const { return folder_ / "config/settings.reg"; }
  // Returns bare names in a set, so comparisons do not depend on directory order.
  std::set<std::string> FolderContents() const {
    std::set<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder_ / "config")) {
      names.insert(item.path().filename().string());
    }
    return names;
  }

  ScratchFolder folder_;
  // Must stay declared after folder_: File() reads folder_ during this initialisation, and
  // destruction in reverse order drops the registry before its folder.
  std::unique_ptr<Registry> registry_ = OpenRegistryFile(File());
};

TEST_F(RegistryTest, WritesTheExportFormAtomically) {
  // Backslash and quote are the two characters escaped in the quoted form: c:\cache "x".zip is
  // stored as c:\\cache \"x\".zip.
  registry_->SaveText(kKey, "LastPath", "c:\\cache \"x\".zip");
  registry_->SaveNumber(kKey, "LowPriority", 8);
  // The largest 32-bit value must be written as eight hex digits and come back as a value, not be
  // mistaken for "nothing stored".
  registry_->SaveNumber(kKey, "Missing", 0xFFFFFFFF);
  EXPECT_EQ(ReadFileBytes(File()),
            "Windows Registry Editor Version 5.00\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Tavrolunde]\n"
            "\"LastPath\"=\"c:\\\\cache \\\"x\\\".zip\"\n"
            "\"LowPriority\"=dword:00000008\n"
            "\"Missing\"=dword:ffffffff\n");
  EXPECT_EQ(registry_->LoadText(kKey, "LastPath"), "c:\\cache \"x\".zip");
  EXPECT_EQ(registry_->LoadNumber(kKey, "Missing"), 0xFFFFFFFFu);
  // Only the file and its lock: no temporary file is left behind.
  EXPECT_EQ(FolderContents(), (std::set<std::string>{"settings.reg", "settings.reg.lock"}));
}

TEST_F(RegistryTest, NamesMatchIgnoringCaseAndKeepTheirFirstSpelling) {
  registry_->SaveNumber(kKey, "LowPriority", 8);
  EXPECT_EQ(registry_->LoadNumber(kKey, "lowpriority"), 8u);
  EXPECT_EQ(registry_->LoadNumber("SOFTWARE\\tavrolunde", "LOWPRIORITY"), 8u);
  // Another spelling must overwrite the existing value, not add a second one beside it.
  registry_->SaveNumber(kKey, "LOWPRIORITY", 0);
  EXPECT_EQ(registry_->LoadNumber(kKey, "LowPriority"), 0u);
  // Looks at the raw text because a load would match either spelling and could not show which one
  // was kept.
  EXPECT_NE(ReadFileBytes(File()).find("\"LowPriority\"=dword:00000000"), std::string::npos);
}

TEST_F(RegistryTest, MissingValuesAndOtherTypesGiveNothing) {
  EXPECT_EQ(registry_->LoadText(kKey, "LastPath"), std::nullopt);  // no file yet
  // The text "8" could be parsed as a number, but the stored type decides, so LoadNumber must
  // still give nothing.
  registry_->SaveText(kKey, "Text", "8");
  registry_->SaveNumber(kKey, "Number", 8);
  EXPECT_EQ(registry_->LoadNumber(kKey, "Text"), std::nullopt);
  EXPECT_EQ(registry_->LoadText(kKey, "Number"), std::nullopt);
  EXPECT_EQ(registry_->LoadText(kKey, "Absent"), std::nullopt);
  EXPECT_EQ(registry_->LoadText("Software\\Other", "Text"), std::nullopt);
}

TEST_F(RegistryTest, EveryTextComesBackUnchanged) {
  // Each text strains the quoted form in its own way. A final backslash, written bare, would
  // escape the closing quote; a line break would split the entry; and bytes that are not UTF-8
  // must come back as they were.
  const std::string texts[] = {"",
                               "plain",
                               "back\\slash\\",
                               "\"quoted\"",
                               "tab\there",
                               "two\r\nlines",
                               "\xC3\xA4\xE2\x82\xAC \xF0\x9F\x98\x80",
                               "not utf-8 \xFF\xC3",
                               "\x01\x7F"};
  for (const std::string& text : texts) {
    registry_->SaveText(kKey, "Value", text);
    EXPECT_EQ(registry_->LoadText(kKey, "Value"), text);
    // A fresh registry on the same file proves that the text was read from disk and not remembered
    // by registry_.
    EXPECT_EQ(OpenRegistryFile(File())->LoadText(kKey, "Value"), text);
  }
  // A registry text ends at its first NUL, as it always has for its readers.
  registry_->SaveText(kKey, "Value", "nul\0inside"sv);
  // The sv suffix passes all ten characters, NUL included, so the cut to "nul" happens in the
  // registry and not in the literal.
  EXPECT_EQ(registry_->LoadText(kKey, "Value"), "nul");
}

TEST_F(RegistryTest, SavingKeepsOtherKeysValuesAndTypes) {
  std::filesystem::create_directories(folder_ / "config");
  // Differs from the form a save writes: byte order mark, CRLF line ends, a comment, a hex value
  // continued on a second line, and DWORD in capitals with a capital digit. All of it must be
  // accepted on reading.
  WriteFileBytes(File(),
                 "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                 "\r\n"
                 "; edited by hand\r\n"
                 "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
                 "\"Keep\"=\"other key\"\r\n"
                 "\r\n"
                 "[HKEY_CURRENT_USER\\Software\\Tavrolunde]\r\n"
                 "@=\"default\"\r\n"
                 "\"Blob\"=hex:01,02,\\\r\n"
                 "  03\r\n"
                 "\"Expand\"=hex(2):41,00,00,00\r\n"
                 "\"Wide\"=hex(1):41,00,e4,00,00,00\r\n"
                 "\"ShowAllURLs\"=DWORD:0000000A\r\n");
  EXPECT_EQ(registry_->LoadNumber(kKey, "ShowAllURLs"), 10u);
  // hex(1) holds text as UTF-16LE bytes: 41,00 is "A", e4,00 is U+00E4, which becomes C3 A4 in
  // UTF-8, and the closing 00,00 is not part of the result.
  EXPECT_EQ(registry_->LoadText(kKey, "Wide"), "A\xC3\xA4");
  // The empty name stands for the key's default value, written as "@" in the file.
  EXPECT_EQ(registry_->LoadText(kKey, ""), "default");
  registry_->SaveNumber(kKey, "ShowAllURLs", 8);
  registry_->SaveText(kKey, "Language", "deutsch.lng");
  // A save rewrites the whole file in its own form: mark and comment are gone, lines end in LF and
  // the continued hex value is joined. Types stay, so "Wide" is still hex(1) though it loads as
  // text. The changed number keeps its place, and the new value goes to the end of its key.
  EXPECT_EQ(ReadFileBytes(File()),
            "Windows Registry Editor Version 5.00\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Other]\n"
            "\"Keep\"=\"other key\"\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Tavrolunde]\n"
            "@=\"default\"\n"
            "\"Blob\"=hex:01,02,03\n"
            "\"Expand\"=hex(2):41,00,00,00\n"
            "\"Wide\"=hex(1):41,00,e4,00,00,00\n"
            "\"ShowAllURLs\"=dword:00000008\n"
            "\"Language\"=\"deutsch.lng\"\n");
}

TEST_F(RegistryTest, DamagedFileGivesNothingAndIsKeptAsideBySaving) {
  // One bad line spoils the whole file: in the case ending in "garbage" the line for "A" is well
  // formed, yet "A" must not load. A file that exists but is empty counts as damaged too.
  const std::string damaged[] = {
      "",
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tavrolunde]\n\"A\"=dword:00000001\n",
      "Windows Registry Editor Version 5.00\n\"A\"=dword:00000001\n",  // value before a key
      "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\Tavrolunde]\n"
      "\"A\"=\"unterminated\n",
      "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\Tavrolunde]\n"
      "\"A\"=dword:xyz\n",
      "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\Tavrolunde]\n"
      "\"A\"=dword:000000001\n",  // nine digits
      "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\Tavrolunde\n",
      "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\Tavrolunde]\n"
      "\"A\"=dword:00000001\ngarbage\n",
      "\0\0\0\0binary"s,
  };
  std::filesystem::create_directories(folder_ / "config");
  for (const std::string& content : damaged) {
    // Clears the copy from the round before, so that the one compared below can only come from
    // this round's save.
    std::filesystem::remove(File() + ".damaged");
    WriteFileBytes(File(), content);
    EXPECT_EQ(registry_->LoadNumber(kKey, "A"), std::nullopt) << content;
    EXPECT_EQ(ReadFileBytes(File()), content);  // loading does not touch it
    // The save starts a new file: "B" is there afterwards, and nothing from the damaged content,
    // such as "A", is carried over.
    registry_->SaveNumber(kKey, "B", 2);
    EXPECT_EQ(ReadFileBytes(File() + ".damaged"), content);
    EXPECT_EQ(registry_->LoadNumber(kKey, "B"), 2u);
    EXPECT_EQ(registry_->LoadNumber(kKey, "A"), std::nullopt);
  }
}

TEST_F(RegistryTest, SavesFromTwoProcessesAtOnceLoseNothing) {
  // Two registries stand for two processes: each has its own lock descriptor.
  auto other = OpenRegistryFile(File());
  // Every save rewrites the file with the other values it holds, so two unguarded saves could each
  // drop what the other had just added. Distinct prefixes make any such loss show up as a missing
  // name.
  auto saveMany = [](Registry& registry, const std::string& prefix) {
    for (int i = 0; i < 40; ++i) registry.SaveNumber(kKey, prefix + std::to_string(i), i);
  };
  // std::thread copies its arguments, so the registry has to be passed with std::ref.
  std::thread first(saveMany, std::ref(*registry_), "first");
  std::thread second(saveMany, std::ref(*other), "second");
  first.join();
  second.join();
  // Reads all 80 values through one registry, which must therefore also see those written by the
  // other.
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(registry_->LoadNumber(kKey, "first" + std::to_string(i)), static_cast<uint32_t>(i));
    EXPECT_EQ(registry_->LoadNumber(kKey, "second" + std::to_string(i)), static_cast<uint32_t>(i));
  }
}

// A settings file replaced by a link to an endless device, a pipe, or a file
// far too large gives the defaults at once, and a save puts it aside.
TEST_F(RegistryTest, OnlyAPlainFileOfSensibleSizeIsRead) {
  std::filesystem::create_directories(folder_ / "config");
  // Reading the link to /dev/zero would never end, and opening a pipe that has no writer would
  // block. The lambdas return void because ASSERT_EQ leaves its function with a plain return.
  const std::function<void()> replacements[] = {
      [&] { std::filesystem::create_symlink("/dev/zero", File()); },
      [&] { ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0); },
      [&] {
        // The text is well formed and followed by 2 MiB of newlines (2 << 20 = 2097152), so only
        // its size can be the reason to refuse it.
        WriteFileBytes(File(), "Windows Registry Editor Version 5.00\n\n"
                               "[HKEY_CURRENT_USER\\Software\\Tavrolunde]\n\"A\"=dword:00000001\n" +
                                   std::string(2 << 20, '\n'));
      },
  };
  for (const auto& replace : replacements) {
    // Removes the entry itself, never the target of a link.
    std::filesystem::remove(File());
    std::filesystem::remove(File() + ".damaged");
    replace();
    EXPECT_EQ(registry_->LoadNumber(kKey, "A"), std::nullopt);
    registry_->SaveNumber(kKey, "B", 2);
    // symlink_status does not follow links, so this holds only if the save replaced the entry
    // instead of writing through it.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(File())));
    EXPECT_EQ(registry_->LoadNumber(kKey, "B"), 2u);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(File() + ".damaged")));
  }
}

TEST(Registry, UnwritablePlaceFailsSilently) {
  ScratchFolder folder;
  WriteFileBytes(folder / "file", "");
  // "file" is a plain file, so no folder of that name can be made. Unlike missing permissions,
  // this stops root as well.
  auto registry = OpenRegistryFile(folder / "file/settings.reg");
  registry->SaveNumber(kKey, "A", 1);
  EXPECT_EQ(registry->LoadNumber(kKey, "A"), std::nullopt);
}

}  // namespace
}  // namespace tavrolunde::platform
