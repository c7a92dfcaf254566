// The last error is per thread, and its text is the system's with the line
// break that ends every system message; unknown codes have no text.
#include "platform/last_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "platform/file.h"

namespace tavrolunde::platform {
namespace {

TEST(LastError, IsKeptPerThread) {
  SetLastError(ErrorDiskFull());
  ErrorCode seenByOther = 1;
  std::thread other([&] {
    seenByOther = LastError();
    SetLastError(EACCES);
  });
  other.join();
  EXPECT_EQ(seenByOther, 0u);
  EXPECT_EQ(LastError(), ErrorDiskFull());
}

TEST(LastError, FailedCallsLeaveTheSystemCode) {
  SetLastError(0);
  File missing("/nonexistent-folder/file", FileMode::ReadExisting);
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(LastError(), ErrorFileNotFound());
}

TEST(SystemErrorText, EndsInCrLfAndIsEmptyForUnknownCodes) {
  // The test runs in the C locale, so the texts are the untranslated ones.
  EXPECT_EQ(SystemErrorText(ErrorFileNotFound()), "No such file or directory\r\n");
  EXPECT_EQ(SystemErrorText(ErrorDiskFull()), "No space left on device\r\n");
  EXPECT_EQ(SystemErrorText(EACCES), "Permission denied\r\n");
  EXPECT_EQ(SystemErrorText(99999), "");
  EXPECT_EQ(SystemErrorText(0xFFFFFFFFu), "");
}

}  // namespace
}  // namespace tavrolunde::platform
