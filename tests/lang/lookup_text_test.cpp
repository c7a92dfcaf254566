// LookupText reads the language file anew on every call and falls back to the
// key; the file name is lowercased and gets ".lng" unless it holds ".lng"
// anywhere. A name holding a path separator never leaves the folder.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "lang/language_fixture.h"
#include "lang/lookup_text.h"

namespace tavrolunde::lang {
namespace {

using testing::LanguageFolder;

TEST(LookupText, ValuesKeysAndLineBreakEscapes) {
  LanguageFolder folder;
  folder.Write("test.lng", {{"Plain", "Shown text"},
                            {"TwoLines", "first\\r\\nsecond"},
                            {"LoneNewline", "a\\nb"},
                            {"Empty", ""},
                            {"Back to back", "x\\r\\n\\r\\ny"}});
  struct Case {
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"Plain", "Shown text"},
      {"plain", "Shown text"},  // keys match without regard to case
      {"TwoLines", "first\r\nsecond"},
      {"LoneNewline", "a\\nb"},
      {"Back to back", "x\r\n\r\ny"},
      {"Empty", "Empty"},
      {"Missing key", "Missing key"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LookupText(folder.Path(), "test.lng", c.key), c.expected) << c.key;
  }
}

TEST(LookupText, FileNameRules) {
  LanguageFolder folder;
  folder.Write("german.lng", {{"K", "german"}});
  folder.Write("english.lng", {{"K", "english"}});
  folder.Write("odd.lng.bak", {{"K", "odd"}});
  struct Case {
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"german.lng", "german"}, {"German.LNG", "german"},  // the name is lowercased
      {"german", "german"},                                // ".lng" is added
      {"GERMAN", "german"},     {"odd.LNG.bak", "odd"},    // holds ".lng" somewhere: nothing added
      {"", "english"},                                     // no name at all
      {"french", "K"},                                     // missing file
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LookupText(folder.Path(), c.name, "K"), c.expected) << c.name;
  }
}

TEST(LookupText, ReadsTheFileAnewEveryTime) {
  LanguageFolder folder;
  folder.Write("english.lng", {{"K", "before"}});
  EXPECT_EQ(LookupText(folder.Path(), "english.lng", "K"), "before");
  folder.Write("english.lng", {{"K", "after"}});
  EXPECT_EQ(LookupText(folder.Path(), "english.lng", "K"), "after");
}

TEST(LookupText, NameWithAFolderIsAMissingFile) {
  LanguageFolder outer;
  outer.Write("planted.lng", {{"K", "outside"}});
  std::filesystem::create_directory(outer.Path() + "inner");
  const std::string inner = outer.Path() + "inner/";
  std::filesystem::create_directory(inner + "sub");
  std::ofstream(inner + "sub/german.lng") << "[Tavrolunde]\r\nK=nested\r\n";

  for (const std::string& name : std::vector<std::string>{
           "../planted.lng", "..\\planted.lng", "sub/german.lng", outer.Path() + "planted.lng"}) {
    EXPECT_EQ(LookupText(inner, name, "K"), "K") << name;
  }
}

}  // namespace
}  // namespace tavrolunde::lang
