// The index walk trusts the archive no more than the import does: every length
// is checked by the index reader, every record against the entry at its
// position, every stated size against what the archive can hold.
#include "transfer/index_walk.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "platform/last_error.h"
#include "platform/file.h"

namespace tavrolunde::transfer {

namespace {

// Deflate cannot expand data more than this, so an entry claiming more than
// its compressed bytes times this (plus room for tiny entries) lies.
constexpr uint64_t kMaxDeflateRatio = 1032;
// Without this allowance an entry stored with 0 compressed bytes could claim nothing at all; with
// it, 10 compressed bytes permit 10 * 1032 + 65536 = 75856.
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
  // Negative sizes have to be refused before the casts below: a compressed size of -1 would turn
  // into a huge unsigned number and earn the allowance of the whole archive.
  if (info.uncompressedSize < 0 || info.uncompressedSize > kMaxDataEntrySize ||
      info.compressedSize < 0) {
    return false;
  }
  // The compressed size is itself only a claim, so it counts for no more than the archive file's
  // own length. This also keeps the product below from wrapping for any real file size.
  const uint64_t compressed =
      std::min(static_cast<uint64_t>(info.compressedSize), archiveSize);
  return static_cast<uint64_t>(info.uncompressedSize) <=
         compressed * kMaxDeflateRatio + kSmallEntrySlack;
}

// Failures are left in fault_ rather than thrown, and each step runs only if the one before left
// none.
IndexWalk::IndexWalk(const std::string& archivePath, bool checkIndexData) {
  archive_ = archive::OpenArchive(archivePath, 0, archive::KindFile);
  if (!archive_) {
    Fail("", "cannot be opened: " + LastErrorText());
    return;
  }
  const int64_t archiveSize = platform::FileSize(archivePath);
  // An unknown or empty size becomes 0, which leaves PlausibleDataSize with the slack alone, so
  // entries claiming over 65536 bytes are then refused.
  archiveSize_ = archiveSize > 0 ? static_cast<uint64_t>(archiveSize) : 0;
  OpenIndex(archivePath, checkIndexData);
  if (!fault_) ReadHeader();
}

void IndexWalk::OpenIndex(const std::string& archivePath, bool checkIndexData) {
  archive::EntryInfo info;
  if (archive::FindEntry(archive_.get(), kIndexEntryName, true, indexEntry_, info) !=
          archive::ZR_OK ||
      indexEntry_ == -1) {
    Fail("", MissingIndexReason(archive::ShapeOf(archive_.get())));
    return;
  }
  indexName_ = info.name;
  // This unpacks the whole index once up front. Without it, damage further in is found only when
  // Next or CheckIndexEnd reaches it.
  if (checkIndexData) {
    uint64_t delivered = 0;
    bool overran = false;
    const archive::ZipResult tested =
        archive::TestEntry(archive_.get(), indexEntry_, delivered, overran);
    if (tested != archive::ZR_OK) {
      Fail(info.name, DataProblem(tested, delivered, info, overran));
      return;
    }
  }
  // The second reader lets the index keep its place while archive_ serves other entries. The entry
  // number found through archive_ is reused here, so the path must still name the same archive.
  archive::Archive indexReader = archive::OpenArchive(archivePath, 0, archive::KindFile);
  if (!indexReader) {
    Fail("", "cannot be opened: " + LastErrorText());
    return;
  }
  // A negative size counts as 0, and ReadBytes then treats any field longer than 0 bytes as cut.
  bytesLeft_ = static_cast<uint64_t>(std::max<int64_t>(info.uncompressedSize, 0));
  index_ = std::make_unique<IndexEntrySource>(std::move(indexReader), indexEntry_, bytesLeft_);
  if (!index_->Start()) IndexFailed();
}

// The index's unpacking failed: the archive layer's reason, never a system
// error left over from some other call.
bool IndexWalk::IndexFailed() {
  // Both sizes are set to what was unpacked so far, so that DataProblem does not hold a partial
  // count against the stated size; ZR_CORRUPT is then reported as a CRC-32 mismatch.
  archive::EntryInfo info;
  info.uncompressedSize = static_cast<int64_t>(index_->Unpacked());
  return Fail(indexName_, DataProblem(index_->Failure(), index_->Unpacked(), info));
}

void IndexWalk::ReadHeader() {
  if (ReadIndexHeader(*index_, bytesLeft_, count_) == IndexHeader::Incompatible) {
    // ReadIndexHeader also answers Incompatible when reading fails, so the unpacking failure is
    // looked for before the version is blamed.
    if (index_->Failure() != archive::ZR_OK) {
      IndexFailed();
      return;
    }
    Fail(kIndexEntryName, std::string("not an index of version ") + kIndexVersionTag);
  }
}

// Unpacks and discards whatever follows the last record read, so that damage there is noticed too.
// Call it after the last Next: it uses up the source, and a later record would be reported as cut.
void IndexWalk::CheckIndexEnd() {
  if (fault_ || !index_) return;
  char sink[4096];
  for (std::size_t done = 1; done > 0;) {
    if (!index_->Read(sink, sizeof sink, done)) {
      IndexFailed();
      return;
    }
  }
}

// Position -1 asks about the archive as a whole, and the index field then carries the number of
// entries.
int IndexWalk::EntryCount() const {
  archive::EntryInfo info;
  archive::GetEntryInfo(archive_.get(), -1, info);
  return info.index;
}

// False means either the end of the records or a fault, and fault_ tells them apart. After false,
// the contents of record and info are not to be used.
bool IndexWalk::Next(IndexRecord& record, archive::EntryInfo& info) {
  if (fault_ || next_ >= count_) return false;
  const uint32_t k = next_++;
  const RecordRead read = ReadIndexRecord(*index_, bytesLeft_, record);
  // This comes before the checks on the read result because a failed read also yields Damaged,
  // which would be misreported as a bad length.
  if (index_->Failure() != archive::ZR_OK) return IndexFailed();
  if (read == RecordRead::Cut) return Fail(RecordLabel(k), "the index ends inside this record");
  if (read == RecordRead::Damaged) {
    return Fail(RecordLabel(k), "a length in this record is beyond the format's limits");
  }
  // The count may go up to 4294967295, so k can exceed what an int holds. INT_MIN stands in for
  // such positions and stays distinct from the -1 that EntryCount uses.
  const int position = k <= INT_MAX ? static_cast<int>(k) : INT_MIN;
  const archive::ZipResult described = archive::GetEntryInfo(archive_.get(), position, info);
  if (described == archive::ZR_ARGS) {
    return Fail(record.entryName, "missing: the archive holds " + std::to_string(EntryCount()) +
                                      " entries, its index names " + std::to_string(count_));
  }
  if (described != archive::ZR_OK) return Fail(record.entryName, archive::ZipResultText(described));
  // Names must match byte for byte. A count one too high lands on the index entry, which follows
  // the data entries, and normally fails here.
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

// Only the first fault is kept, since later ones may merely follow from it. The constant false
// lets callers fail and return in one statement.
bool IndexWalk::Fail(std::string entry, std::string problem) {
  if (!fault_) fault_ = ArchiveFault{std::move(entry), std::move(problem)};
  return false;
}

std::string MissingIndexReason(archive::ArchiveShape shape) {
  switch (shape) {
    case archive::ArchiveShape::NotZip:
      return "not a ZIP file";
    case archive::ArchiveShape::DamagedOrIncomplete:
      return "damaged or incomplete: its ZIP directory is missing, cut or unreadable";
    case archive::ArchiveShape::Whole:
      break;
  }
  return std::string("holds no cache archive index (no entry ") + kIndexEntryName + ")";
}

std::string DataProblem(archive::ZipResult result, uint64_t delivered,
                        const archive::EntryInfo& info, bool overran) {
  const auto stated = static_cast<uint64_t>(std::max<int64_t>(info.uncompressedSize, 0));
  // The order matters: overrun first, then a size mismatch, and only what remains is put down to
  // the checksum. With 500 bytes stated, 480 delivered names both sizes, while 500 delivered leads
  // to the CRC-32 text.
  if (result == archive::ZR_CORRUPT && overran) {
    return "its data go on past their stated size of " + std::to_string(stated) + " bytes";
  }
  if (result == archive::ZR_CORRUPT && delivered != stated) {
    return "its data give " + std::to_string(delivered) + " bytes, its stated size is " +
           std::to_string(stated);
  }
  if (result == archive::ZR_CORRUPT) return "its data do not match their CRC-32";
  if (result == archive::ZR_FLATE) return "its data cannot be read or inflated";
  return archive::ZipResultText(result);
}

}  // namespace tavrolunde::transfer
