// The index walk trusts the archive no more than the import does: every length
// is checked by the index reader, every record against the entry at its
// position, every stated size against what the archive can hold.
#include "transfer/index_walk.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "platform/last_error.h"
#include "platform/temp_file.h"

namespace tavrolunde::transfer {

namespace {

// Deflate cannot expand data more than this, so an entry claiming more than
// its compressed bytes times this (plus room for tiny entries) lies.
constexpr uint64_t kMaxDeflateRatio = 1032;
constexpr uint64_t kSmallEntrySlack = 64 * 1024;
// The export takes only files below 4 GiB.
constexpr int64_t kMaxDataEntrySize = 0xFFFFFFFF;

// The system's text for the last error, without its line break.
std::string LastErrorText() {
  std::string text = platform::SystemErrorText(platform::LastError());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text.empty() ? "unknown reason" : text;
}

std::string RecordLabel(uint32_t k) { return "index record " + std::to_string(k + 1); }

}  // namespace

bool PlausibleDataSize(const archive::EntryInfo& info, uint64_t archiveSize) {
  if (info.uncompressedSize < 0 || info.uncompressedSize > kMaxDataEntrySize ||
      info.compressedSize < 0) {
    return false;
  }
  const uint64_t compressed =
      std::min(static_cast<uint64_t>(info.compressedSize), archiveSize);
  return static_cast<uint64_t>(info.uncompressedSize) <=
         compressed * kMaxDeflateRatio + kSmallEntrySlack;
}

IndexWalk::IndexWalk(const std::string& archivePath, const std::string& tempDirectory,
                     bool checkIndexData) {
  archive_ = archive::OpenArchive(archivePath, 0, archive::KindFile);
  if (!archive_) {
    Fail("", "cannot be opened: " + LastErrorText());
    return;
  }
  const int64_t archiveSize = platform::FileSize(archivePath);
  archiveSize_ = archiveSize > 0 ? static_cast<uint64_t>(archiveSize) : 0;
  ExtractIndex(tempDirectory, checkIndexData);
  if (!fault_) ReadHeader();
}

void IndexWalk::ExtractIndex(const std::string& tempDirectory, bool checkIndexData) {
  archive::EntryInfo info;
  if (archive::FindEntry(archive_.get(), kIndexEntryName, true, indexEntry_, info) !=
          archive::ZR_OK ||
      indexEntry_ == -1) {
    Fail("", std::string("no cache archive: it holds no entry ") + kIndexEntryName);
    return;
  }
  uint64_t delivered = 0;
  if (checkIndexData) {
    const archive::ZipResult tested = archive::TestEntry(archive_.get(), indexEntry_, delivered);
    if (tested != archive::ZR_OK) {
      Fail(info.name, DataProblem(tested, delivered, info));
      return;
    }
  }
  indexFile_ = FileRemover(platform::CreateTempFile(tempDirectory, "tavrolunde"));
  if (indexFile_.Empty()) {
    Fail("", "no temporary file can be made in " + tempDirectory + ": " + LastErrorText());
    return;
  }
  std::string target = indexFile_.Path();
  const archive::ZipResult extracted =
      archive::ExtractEntry(archive_.get(), indexEntry_, target.data(), 0, archive::KindFile);
  if (extracted != archive::ZR_OK) {
    Fail(info.name, "cannot be extracted to " + target + ": " + archive::ZipResultText(extracted));
    return;
  }
  const int64_t size = platform::FileSize(target);
  index_ = platform::File(target, platform::FileMode::ReadExisting);
  if (!index_.IsOpen() || size < 0) {
    Fail(info.name, "cannot be read back from " + target + ": " + LastErrorText());
    return;
  }
  bytesLeft_ = static_cast<uint64_t>(size);
}

void IndexWalk::ReadHeader() {
  FileIndexSource source(index_);
  if (ReadIndexHeader(source, bytesLeft_, count_) == IndexHeader::Incompatible) {
    Fail(kIndexEntryName, std::string("not an index of version ") + kIndexVersionTag);
  }
}

int IndexWalk::EntryCount() const {
  archive::EntryInfo info;
  archive::GetEntryInfo(archive_.get(), -1, info);
  return info.index;
}

bool IndexWalk::Next(IndexRecord& record, archive::EntryInfo& info) {
  if (fault_ || next_ >= count_) return false;
  const uint32_t k = next_++;
  FileIndexSource source(index_);
  const RecordRead read = ReadIndexRecord(source, bytesLeft_, record);
  if (read == RecordRead::Cut) return Fail(RecordLabel(k), "the index ends inside this record");
  if (read == RecordRead::Damaged) {
    return Fail(RecordLabel(k), "a length in this record is beyond the format's limits");
  }
  const int position = k <= INT_MAX ? static_cast<int>(k) : INT_MIN;
  const archive::ZipResult described = archive::GetEntryInfo(archive_.get(), position, info);
  if (described == archive::ZR_ARGS) {
    return Fail(record.entryName, "missing: the archive holds " + std::to_string(EntryCount()) +
                                      " entries, its index names " + std::to_string(count_));
  }
  if (described != archive::ZR_OK) return Fail(record.entryName, archive::ZipResultText(described));
  if (info.name != record.entryName) {
    return Fail(record.entryName, "the index puts it at position " + std::to_string(k + 1) +
                                      ", where the archive holds " + info.name);
  }
  if (!PlausibleDataSize(info, archiveSize_)) {
    return Fail(record.entryName, "claims " + std::to_string(info.uncompressedSize) +
                                      " bytes, more than an export writes from " +
                                      std::to_string(info.compressedSize) + " compressed bytes");
  }
  return true;
}

bool IndexWalk::Fail(std::string entry, std::string problem) {
  if (!fault_) fault_ = ArchiveFault{std::move(entry), std::move(problem)};
  return false;
}

std::string DataProblem(archive::ZipResult result, uint64_t delivered,
                        const archive::EntryInfo& info) {
  const auto stated = static_cast<uint64_t>(std::max<int64_t>(info.uncompressedSize, 0));
  if (result == archive::ZR_CORRUPT && delivered != stated) {
    return "its data give " + std::to_string(delivered) + " bytes, its stated size is " +
           std::to_string(stated);
  }
  if (result == archive::ZR_CORRUPT) return "its data do not match their CRC-32";
  if (result == archive::ZR_FLATE) return "its data cannot be read or inflated";
  return archive::ZipResultText(result);
}

}  // namespace tavrolunde::transfer
