// What the end-to-end tests share: profiles in temporary folders, a work folder
// for archives and for the program's temporary files, a fake browser opener on
// PATH that leaves a mark, and the independent archive check in Python.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/program_run.h"
#include "support/test_profile.h"

namespace tavrolunde::testing {

// Python: prints "<first bad entry or None> <last name> <index tag> <index
// count> <data entries>" for the archive in argv[1].
inline constexpr const char* kArchiveCheck = R"(
import struct, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip()
    names = z.namelist()
    index = z.read(names[-1])
    print(bad, names[-1], index[:4].decode(), struct.unpack('<I', index[4:8])[0], len(names) - 1)
)";

// A profile whose stores are the program's own, kept in its folder, as the
// program under test opens them with --profile.
class FolderProfile : public TestProfile {
 public:
  FolderProfile() : TestProfile(Stores::InFolder) {}
};

class CliTest : public ::testing::Test {
 protected:
  CliTest();
  ~CliTest() override;

  // The binary with --profile, the work folder as TMPDIR and the fake opener.
  ProgramSetup Setup(const TestProfile& profile, std::vector<std::string> arguments) const;
  ProgramResult Run(const TestProfile& profile, std::vector<std::string> arguments) const;

  std::string Work(const std::string& name) const { return work_ + "/" + name; }
  std::string TempFolder() const { return work_ + "/tmp"; }
  // Files the program left in its temporary folder.
  std::vector<std::string> TempFiles() const;
  // What the fake opener was asked to open ("" when it never ran).
  std::string OpenedPages() const;

  static std::string CheckArchive(const std::string& path);

 private:
  std::string work_;
};

// The text of a key in the English language file beside the binary.
std::string EnglishText(const std::string& key);

// Stores a language file that does not exist as the profile's language, so
// every text shows as its key (the English text the program is written with).
void UseKeyTexts(const TestProfile& profile);

// Cache contents compared field by field, the file bytes included.
void ExpectSameEntries(TestProfile& from, TestProfile& to);

}  // namespace tavrolunde::testing
