// A cache archive's index read record by record, each record matched with the
// data entry at its position, as the import matches them, but without a
// window: what goes wrong comes back as a fault in words. Shared by the
// commands that look into an archive without importing it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "archive/zip_archive.h"
#include "transfer/index_entry_source.h"
#include "transfer/index_file.h"

namespace tavrolunde::transfer {

// The first thing found wrong with an archive.
struct ArchiveFault {
  std::string entry;    // the entry it concerns; empty for the archive as a whole
  std::string problem;  // what is wrong, as a phrase without a final stop
};

// Whether an entry's stated size is one an export can have written: below
// 4 GiB, and no more than deflate can make of its compressed bytes (which
// cannot exceed the archive's size). A damaged archive may claim anything.
bool PlausibleDataSize(const archive::EntryInfo& info, uint64_t archiveSize);

// What is wrong with an entry's data, from what archive::TestEntry found.
std::string DataProblem(archive::ZipResult result, uint64_t delivered,
                        const archive::EntryInfo& info, bool overran = false);

// Why an archive without an index entry has none, in the words of list and
// test: no ZIP file, a damaged or incomplete archive, or a whole archive
// that is no cache archive.
std::string MissingIndexReason(archive::ArchiveShape shape);

class IndexWalk {
 public:
  // Opens the archive, finds its index entry ignoring case and opens it to be
  // unpacked as the records need it, through a second reader of the archive:
  // nothing is written anywhere, so a walk that is killed leaves nothing.
  // `checkIndexData` first reads the index entry through to its end, so that
  // damaged index data are named before any record. Fault() tells whether
  // all of that worked.
  IndexWalk(const std::string& archivePath, bool checkIndexData);

  const std::optional<ArchiveFault>& Fault() const { return fault_; }
  uint32_t Count() const { return count_; }
  archive::ArchiveHandle* Archive() const { return archive_.get(); }
  int IndexEntry() const { return indexEntry_; }
  int EntryCount() const;
  // Bytes of the index file after the records read so far.
  uint64_t IndexBytesLeft() const { return bytesLeft_; }

  // The next record and the entry it names; false at the end of the records
  // and at a fault (the first fault stays).
  bool Next(IndexRecord& record, archive::EntryInfo& info);
  // Reads what is left of the index entry, so that its CRC-32 is checked
  // (list reads no data entry, but must not list an index that is damaged).
  void CheckIndexEnd();
  // Sets the fault unless one is set already; always false, for returning.
  bool Fail(std::string entry, std::string problem);

 private:
  void OpenIndex(const std::string& archivePath, bool checkIndexData);
  void ReadHeader();
  bool IndexFailed();

  archive::Archive archive_;
  std::unique_ptr<IndexEntrySource> index_;
  std::string indexName_;
  uint64_t archiveSize_ = 0;
  uint64_t bytesLeft_ = 0;
  int indexEntry_ = -1;
  uint32_t count_ = 0;
  uint32_t next_ = 0;
  std::optional<ArchiveFault> fault_;
};

}  // namespace tavrolunde::transfer
