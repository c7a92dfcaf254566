// Looking into a cache archive without importing it: its entries as the index
// describes them, and a check of every entry's data and of the index against
// the archive. Both stream: the index passes through a temporary file and each
// entry's data through one small block, so an archive of any size fits.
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
// listed.
ArchiveLook ListArchive(
    const std::string& archivePath, const std::string& tempDirectory,
    const std::function<void(const IndexRecord&, const archive::EntryInfo&)>& each,
    const StopRequested& stopRequested);

// Reads every entry's data and checks their CRC-32 and size, the index's own
// among them, and checks the index against the archive as the import would
// (each record names the data entry at its position, with a plausible size),
// and that nothing stands outside the index: no bytes after its last record,
// no entries after its data entries but the index entry itself.
ArchiveLook TestArchive(const std::string& archivePath, const std::string& tempDirectory,
                        const StopRequested& stopRequested);

}  // namespace tavrolunde::transfer
