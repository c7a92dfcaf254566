// Looking into a cache archive without importing it: its entries as the index
// describes them, and a check of every entry's data and of the index against
// the archive. Both stream: the index is unpacked as the records need it and
// each entry's data pass through one small block, so an archive of any size
// fits, and nothing is written anywhere.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "archive/zip_archive.h"
#include "transfer/index_file.h"
#include "transfer/index_walk.h"

namespace tavrolunde::transfer {

struct ArchiveLook {
  uint32_t entries = 0;  // data entries listed, or found sound
  std::optional<ArchiveFault> fault;
  bool stopped = false;  // `stopRequested` said so between two entries
};

// Asked between entries; true ends the look early.
using StopRequested = std::function<bool()>;

// Calls `each` with every record and the data entry it names, in archive
// order. The first fault ends the listing; the records before it have been
// listed. The index entry is read to its end, so that a damaged one is a
// fault even when all its records could be read.
ArchiveLook ListArchive(
    const std::string& archivePath,
    const std::function<void(const IndexRecord&, const archive::EntryInfo&)>& each,
    const StopRequested& stopRequested);

// Reads every entry's data and checks their CRC-32 and size, the index's own
// among them, and checks the index against the archive as the import would
// (each record names the data entry at its position, with a plausible size),
// and that nothing stands outside the index: no bytes after its last record,
// no entries after its data entries but the index entry itself, and end
// records that end the file and count every entry.
ArchiveLook TestArchive(const std::string& archivePath, const StopRequested& stopRequested);

}  // namespace tavrolunde::transfer
