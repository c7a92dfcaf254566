// Checks the language files that ship beside the executable. A missing or
// misspelt key does not fail anywhere at run time: the window just shows the bare
// key ("FileExport"), so the files are read here the way the program reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lang/lookup_text.h"

namespace {

namespace fs = std::filesystem;

// The macro must expand to a string literal, since "/lang/" is joined to it at compile time. The
// closing slash matters as well: SetUp appends the bare file name to this string.
const std::string kLanguageFolder = TAVROLUNDE_SOURCE_DIR "/lang/";
constexpr std::string_view kTrimmedByReader = " \t\"'";
constexpr std::string_view kCopyrightLine = "Copyright (c) 2026 the Tavrolunde developers";

// Every key the program looks up.
constexpr std::array<std::string_view, 61> kKeys = {
    "LanguageName", "File", "FileExport", "FileImport", "FileExit", "Options", "Low priority",
    "Language", "Don't generate a report", "Show all URLs in a report",
    "Use system colors in a report", "Shut down Windows when done", "Help", "About", "Path",
    "Export", "Import", "Exit", "Stop", "Error", "Select a file", "Tavrolunde files", "All Files",
    "Calculating cache size", "Cache size", "TitleExport", "TitleImport",
    "The file already exists. Overwrite", "Cannot create ZIP file", "Adding index file",
    "Cannot open ZIP file", "Extracting index file", "Cannot find index file",
    "Cannot unzip index file", "Incompatible version of cache file", "Index is damaged",
    "Seeking cache", "Sorting", "Reading cache contents", "Clearing list", "License",
    "Exported %1 entries", "Stopped after %1 of %2 entries",
    "Restored %1 entries, kept %2 as new or newer, skipped %3", "The existing archive was kept",
    "Not a ZIP file", "1 entry", "%1 entries", "Exported %1 to %2",
    "Stopped: %1 holds the %2 exported so far", "Restored %1 from %2",
    "Stopped: restored %1 from %2", ", kept %1 that the cache held as new or newer",
    ", skipped %1", ", left out %1 cookies that this cache does not keep", "Report: %1", "The existing archive %1 was kept.", "Stopped.",
    "Stopping after the current entry (Ctrl-C again ends at once)", "Created profile folder %1",
    "Note: --shut-down is given, so the machine is powered off when the job ends"};

// Texts reachable with the same Alt key at the same time. The menu bar titles
// and the window's buttons share one window, so they form one group; Stop takes
// Exit's place during a job and must not collide with the rest either.
const std::vector<std::vector<std::string_view>> kAccessKeyGroups = {
    {"File", "Options", "Help", "Path", "Export", "Import", "Exit", "Stop"},
    {"FileExport", "FileImport", "FileExit"},
    {"Language", "Low priority", "Shut down Windows when done", "Don't generate a report",
     "Show all URLs in a report", "Use system colors in a report"},
    {"About"},
};

// Changes A to Z alone and needs no locale. The bytes of a multi-byte UTF-8 character are all 0x80
// or above, so "Ä" passes through unchanged.
std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Binary mode keeps each CR and LF as stored, which the line-ending checks depend on. A file that
// cannot be opened yields an empty string, and SetUp turns that into a failure.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ShippedLanguageFiles() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kLanguageFolder))
    if (entry.is_regular_file() && entry.path().extension() == ".lng")
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The top bits of the lead byte give the sequence length: 0xC3 >> 5 is 6, so "ä" (C3 A4) takes
    // two bytes. A stray continuation byte such as 0xA4 matches no pattern and gets length 0.
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
                               : (lead >> 3) == 0x1E                ? 4
                                                                    : 0;
    // Has to come before the loop below, which reads up to text[i + length - 1]; a sequence cut
    // off by the end of the text is rejected here.
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
    i += length;
  }
  return true;
}

std::string ExpandLineBreaks(std::string text) {
  // Four written characters become two bytes, and the search resumes just behind them. In "a\r\nb"
  // the escape is found at 1 and the search goes on at 3, the "b". A lone "\n" escape stays as it
  // is.
  for (std::size_t at = text.find("\\r\\n"); at != std::string::npos; at = text.find("\\r\\n", at + 2))
    text.replace(at, 4, "\r\n");
  return text;
}

// The letters after single "&"s ("&&" shows a literal ampersand).
std::vector<char> AccessKeys(std::string_view text) {
  std::vector<char> keys;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') continue;
    // Skips the second ampersand too, so it is not taken for the start of an access key: "&&&x"
    // yields just 'x'.
    if (i + 1 < text.size() && text[i + 1] == '&') {
      ++i;
      continue;
    }
    // An "&" at the very end counts as a key of '\0', so the text fails the letter check instead
    // of passing unnoticed. One byte is taken, not one character: "&Ü" yields 0xC3, which that
    // check also refuses.
    keys.push_back(i + 1 < text.size() ? text[i + 1] : '\0');
  }
  return keys;
}

struct RawEntry {
  std::string key;
  std::string value;  // as written in the file, escapes not expanded
};

// Each test gets a fresh object that has read and split one shipped file by itself. Lookup goes
// through the program's own reader instead, so a test can hold the raw bytes and the program's
// view against each other.
class LanguageFileTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    bytes_ = ReadBytes(kLanguageFolder + GetParam());
    ASSERT_FALSE(bytes_.empty()) << GetParam();
    ParseSection();
  }

  // Entries of section [Tavrolunde] in file order; every other line in the
  // section is reported as malformed.
  void ParseSection() {
    bool inSection = false;
    std::size_t start = 0;
    while (start < bytes_.size()) {
      // Splits at CR LF pairs only, so a bare LF stays inside its line. Without a final pair the
      // last line runs to the end of the bytes, and start then lies past the end and stops the
      // loop.
      std::size_t end = bytes_.find("\r\n", start);
      if (end == std::string::npos) end = bytes_.size();
      const std::string line = bytes_.substr(start, end - start);
      start = end + 2;
      if (line.starts_with("[")) {
        // The whole line is compared, so any other header closes the section. A second
        // [Tavrolunde] opens it again: its entries are collected too and sectionCount_ reaches 2.
        inSection = AsciiLower(line) == "[tavrolunde]";
        sectionCount_ += inSection ? 1 : 0;
        continue;
      }
      if (!inSection || line.empty()) continue;
      const std::size_t equals = line.find('=');
      if (equals == std::string::npos) {
        malformed_.push_back(line);
        continue;
      }
      entries_.push_back({line.substr(0, equals), line.substr(equals + 1)});
    }
  }

  std::string Lookup(std::string_view key) const {
    return tavrolunde::lang::LookupText(kLanguageFolder, GetParam(), key);
  }

  // Compares with regard to case, unlike the program's reader, and returns the first match. The
  // pointer leads into entries_ and holds as long as that vector is not changed.
  const RawEntry* Find(std::string_view key) const {
    for (const RawEntry& entry : entries_)
      if (entry.key == key) return &entry;
    return nullptr;
  }

  std::string bytes_;
  std::vector<RawEntry> entries_;
  std::vector<std::string> malformed_;
  int sectionCount_ = 0;
};

TEST_P(LanguageFileTest, IsUtf8WithoutBomAndCrLfLines) {
  EXPECT_FALSE(bytes_.starts_with("\xEF\xBB\xBF")) << "a byte order mark makes the reader convert";
  EXPECT_TRUE(IsValidUtf8(bytes_));
  EXPECT_TRUE(bytes_.ends_with("\r\n"));
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (bytes_[i] == '\n') {
      EXPECT_TRUE(i > 0 && bytes_[i - 1] == '\r') << "bare LF at byte " << i;
    }
    if (bytes_[i] == '\r') {
      EXPECT_TRUE(i + 1 < bytes_.size() && bytes_[i + 1] == '\n') << "bare CR at byte " << i;
    }
  }
  EXPECT_EQ(sectionCount_, 1) << "only the first of duplicate sections is read";
  EXPECT_TRUE(malformed_.empty()) << "line without '=': " << (malformed_.empty() ? "" : malformed_[0]);
}

TEST_P(LanguageFileTest, HoldsEveryKeyOnceAndNothingElse) {
  std::map<std::string, int> seen;
  // Counted in lower case because the reader ignores case: "File" and "FILE" would compete for the
  // same lookup.
  for (const RawEntry& entry : entries_) ++seen[AsciiLower(entry.key)];
  for (std::string_view key : kKeys) {
    EXPECT_NE(Find(key), nullptr) << "missing key \"" << key << "\"";
    EXPECT_LE(seen[AsciiLower(key)], 1) << "duplicate key \"" << key << "\": only the first counts";
  }
  std::set<std::string> known;
  for (std::string_view key : kKeys) known.insert(std::string(key));
  // A key in the wrong letter case fails here as unknown and above as missing, although the reader
  // would find it.
  for (const RawEntry& entry : entries_)
    EXPECT_TRUE(known.contains(entry.key)) << "unknown key \"" << entry.key << "\" (misspelt?)";
}

// The reader trims blanks and one pair of quotes around a value, and the program
// shows a looked-up text unchanged; a value must survive both as written.
TEST_P(LanguageFileTest, EveryValueReadsBackAsWritten) {
  for (std::string_view key : kKeys) {
    const RawEntry* entry = Find(key);
    if (entry == nullptr) continue;  // reported by HoldsEveryKeyOnceAndNothingElse
    const std::string& value = entry->value;
    SCOPED_TRACE(std::string(key));
    // Fatal, since front() and back() below must not be called on an empty string.
    ASSERT_FALSE(value.empty()) << "an empty value shows the key";
    EXPECT_EQ(kTrimmedByReader.find(value.front()), std::string_view::npos) << "leading blank or quote";
    EXPECT_EQ(kTrimmedByReader.find(value.back()), std::string_view::npos) << "trailing blank or quote";
    EXPECT_LT(value.size(), 10000u) << "the reader cuts long values";
    // Only the result texts are filled in, each number at its %1, %2 or %3.
    for (const char* mark : {"%1", "%2", "%3"}) {
      // A translation may move the marks around but not drop or add one: "Exported %1 to %2"
      // demands %1 and %2 and forbids %3.
      const bool needed = key.find(mark) != std::string_view::npos;
      EXPECT_EQ(value.find(mark) != std::string::npos, needed) << mark;
    }
    if (key.find('%') == std::string_view::npos) {
      EXPECT_EQ(value.find('%'), std::string::npos) << "texts are shown unformatted";
    }
    EXPECT_EQ(value.find("Windows"), std::string::npos) << "the program does not run on Windows";
    const std::string expanded = ExpandLineBreaks(value);
    // ExpandLineBreaks has taken out every well-formed escape, so a backslash still there belongs
    // to something like "\n" or "\r" on its own.
    EXPECT_EQ(expanded.find('\\'), std::string::npos) << "a line break escape is mistyped";
    EXPECT_EQ(Lookup(key), expanded);
  }
}

TEST_P(LanguageFileTest, AccessKeysAreSingleAndDistinctPerMenu) {
  for (const auto& group : kAccessKeyGroups) {
    // Starts empty for each group, so a letter may serve again in another one, as in "Export" and
    // "FileExport".
    std::map<char, std::string> owner;
    for (std::string_view key : group) {
      const std::string text = Lookup(key);
      const std::vector<char> keys = AccessKeys(text);
      // Fatal, because keys[0] is read next. A missing key ends here as well: Lookup returns the
      // key itself, which has no "&".
      ASSERT_EQ(keys.size(), 1u) << key << " = \"" << text << "\" needs exactly one access key";
      const char letter = AsciiLower(std::string(1, keys[0]))[0];
      EXPECT_TRUE((letter >= 'a' && letter <= 'z') || (letter >= '0' && letter <= '9'))
          << key << " = \"" << text << "\": the access key must be typable on every keyboard";
      // emplace leaves an existing entry alone, so on a clash it->second is the text that claimed
      // the letter first.
      const auto [it, inserted] = owner.emplace(letter, text);
      EXPECT_TRUE(inserted) << "\"" << text << "\" and \"" << it->second << "\" share the access key "
                            << letter;
    }
  }
}

TEST_P(LanguageFileTest, LicenceIsTheMitLicenceInParagraphs) {
  const std::string licence = Lookup("License");
  EXPECT_NE(licence.find("\r\n\r\n"), std::string::npos);
  EXPECT_NE(licence.find(kCopyrightLine), std::string::npos);
  EXPECT_NE(licence.find("MIT"), std::string::npos);
  EXPECT_GT(licence.size(), 900u) << "the whole licence, not a summary";
}

TEST_P(LanguageFileTest, FilterNamesCannotBreakTheFilterList) {
  // The browse dialog's filter list is built by splitting at '|'.
  for (std::string_view key : {"Tavrolunde files", "All Files"})
    EXPECT_EQ(Lookup(key).find('|'), std::string::npos) << key;
}

INSTANTIATE_TEST_SUITE_P(Shipped, LanguageFileTest, ::testing::ValuesIn(ShippedLanguageFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // GoogleTest accepts letters, digits and underscores in these names and
                           // wants each one once, so a file called "pt-br.lng" would break the
                           // suite: its stem becomes the test name.
                           return fs::path(info.param).stem().string();
                         });

// The start-up choice finds a file by the English name of the user's language,
// so the files must carry exactly those names.
TEST(LanguageFiles, ShipOneFilePerLanguageNamedInEnglish) {
  const std::vector<std::string> names = ShippedLanguageFiles();
  for (const char* expected : {"english.lng", "german.lng", "french.lng", "spanish.lng", "italian.lng"})
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
}

TEST(LanguageFiles, EachLanguageIsListedUnderItsOwnDistinctName) {
  std::map<std::string, std::string> byName;
  for (const std::string& file : ShippedLanguageFiles()) {
    const std::string name = tavrolunde::lang::LookupText(kLanguageFolder, file, "LanguageName");
    // Getting the key back means that the file has no name to show in the submenu.
    EXPECT_NE(name, "LanguageName") << file;
    EXPECT_TRUE(AccessKeys(name).empty()) << file << ": submenu names carry no access key";
    const auto [it, inserted] = byName.emplace(name, file);
    EXPECT_TRUE(inserted) << file << " and " << it->second << " are both listed as " << name;
  }
  EXPECT_EQ(tavrolunde::lang::LookupText(kLanguageFolder, "english.lng", "LanguageName"), "English");
}

TEST(LanguageFiles, EnglishLicenceIsTheStandardText) {
  const std::string licence = tavrolunde::lang::LookupText(kLanguageFolder, "english.lng", "License");
  EXPECT_TRUE(licence.starts_with(std::string("MIT License\r\n\r\n") + std::string(kCopyrightLine) + "\r\n\r\n"));
  // Each phrase must stand in one piece, so the licence may break lines between paragraphs but not
  // inside these sentences.
  for (const char* phrase :
       {"Permission is hereby granted, free of charge, to any person obtaining a copy",
        "The above copyright notice and this permission notice shall be included in all copies or "
        "substantial portions of the Software.",
        "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND"})
    EXPECT_NE(licence.find(phrase), std::string::npos) << phrase;
  EXPECT_TRUE(licence.ends_with("OTHER DEALINGS IN THE SOFTWARE."));
}

}  // namespace
