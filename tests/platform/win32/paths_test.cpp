// Where the Windows build proposes to put an archive: in the user's Documents
// folder, which every user can write to, rather than the root of drive C:,
// which a user without administrator rights cannot.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "platform/paths.h"

namespace tavrolunde::platform {
namespace {

TEST(DefaultArchivePath, AnArchiveInTheUsersDocumentsFolder) {
  char documents[MAX_PATH] = {};
  ASSERT_EQ(::SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents), S_OK);
  EXPECT_EQ(DefaultArchivePath(), std::string(documents) + "\\tavrolunde-cache.zip");

  // The folder is there to be written to, so the first export needs no browsing.
  const DWORD attributes = ::GetFileAttributesA(documents);
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
}  // namespace tavrolunde::platform
