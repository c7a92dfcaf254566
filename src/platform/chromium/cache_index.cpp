// The fake index and the entry list of a cache folder; see cache_index.h.
#include "platform/chromium/cache_index.h"

#include <cstdint>
#include <cstring>

#include "platform/file.h"
#include "platform/last_error.h"

namespace tavrolunde::platform::chromium {

namespace {

constexpr uint64_t kIndexMagic = 0xfcfb6d1ba7725c30ULL;
constexpr uint32_t kWrittenVersion = 9;
constexpr uint32_t kUpgradedVersion = 8;
constexpr std::size_t kIndexSize = 24;

}  // namespace

IndexState CheckIndex(const std::string& folder) {
  const std::string path = folder + "index";
  // A missing file is told apart from one that will not open: PrepareForWriting answers Absent by
  // writing a new index, but gives up on Unreadable.
  if (!FileExists(path)) return IndexState::Absent;
  File file(path, FileMode::ReadPlain);
  if (!file.IsOpen()) return IndexState::Unreadable;
  char bytes[kIndexSize];
  std::size_t have = 0;
  while (have < kIndexSize) {
    std::size_t got = 0;
    if (!file.Read(bytes + have, kIndexSize - have, got)) return IndexState::Unreadable;
    // A read may deliver fewer bytes than asked, hence the loop; zero bytes means the file ended
    // before 24, and such a file counts as Foreign, so nothing is written over it.
    if (got == 0) return IndexState::Foreign;
    have += got;
  }
  uint64_t magic = 0;
  uint32_t version = 0;
  std::memcpy(&magic, bytes, 8);
  std::memcpy(&version, bytes + 8, 4);
  // Only the first 12 bytes decide; the remaining 12 are read but not compared.
  const bool known = magic == kIndexMagic && (version == kWrittenVersion || version == kUpgradedVersion);
  return known ? IndexState::Usable : IndexState::Foreign;
}

bool WriteIndex(const std::string& folder) {
  char bytes[kIndexSize] = {};
  std::memcpy(bytes, &kIndexMagic, 8);
  std::memcpy(bytes + 8, &kWrittenVersion, 4);
  const std::string path = folder + "index";
  File file(path, FileMode::CreateNew);
  // CreateNew does not replace a file, so an index that appeared since the caller's check is
  // accepted if it is usable.
  if (!file.IsOpen()) return LastError() == ErrorFileExists() && CheckIndex(folder) == IndexState::Usable;
  return file.Write(bytes, kIndexSize) && file.Close();
}

bool ForgetEntryList(const std::string& folder) {
  const std::string path = folder + "index-dir/the-real-index";
  // Deleting fails when there was no list, so the result rests on whether one is still there.
  return DeleteFile(path) || !FileExists(path);
}

}  // namespace tavrolunde::platform::chromium
