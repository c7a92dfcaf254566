// The listing and the check share the index walk, so that they judge an
// archive by the same rules as the import; the check adds what the import
// learns only while it restores: whether the data themselves are intact.
#include "transfer/archive_contents.h"

namespace tavrolunde::transfer {

namespace {

// Entries after the data entries other than the index entry (an archive
// written by the export has none), and end records that do not close the
// file: an archive cut by a byte, or with bytes appended, is not sound.
void CheckNothingOutsideIndex(IndexWalk& walk) {
  if (walk.IndexBytesLeft() > 0) {
    walk.Fail(kIndexEntryName,
              std::to_string(walk.IndexBytesLeft()) + " bytes follow its last record");
    return;
  }
  const int entries = walk.EntryCount();
  for (int k = static_cast<int>(walk.Count()); k < entries; ++k) {
    if (k == walk.IndexEntry()) continue;
    archive::EntryInfo info;
    const archive::ZipResult described = archive::GetEntryInfo(walk.Archive(), k, info);
    walk.Fail(described == archive::ZR_OK ? info.name : "entry " + std::to_string(k + 1),
              "not in the index");
    return;
  }
  if (!archive::EndRecordsAgree(walk.Archive())) {
    walk.Fail("", "damaged or incomplete: its end records do not end the file or miscount its entries");
  }
}

}  // namespace

ArchiveLook ListArchive(
    const std::string& archivePath,
    const std::function<void(const IndexRecord&, const archive::EntryInfo&)>& each,
    const StopRequested& stopRequested) {
  IndexWalk walk(archivePath, false);
  ArchiveLook look;
  IndexRecord record;
  archive::EntryInfo info;
  while (!(look.stopped = stopRequested()) && walk.Next(record, info)) {
    each(record, info);
    ++look.entries;
  }
  if (!look.stopped) walk.CheckIndexEnd();
  look.fault = walk.Fault();
  return look;
}

ArchiveLook TestArchive(const std::string& archivePath, const StopRequested& stopRequested) {
  IndexWalk walk(archivePath, true);
  ArchiveLook look;
  IndexRecord record;
  archive::EntryInfo info;
  while (!(look.stopped = stopRequested()) && walk.Next(record, info)) {
    uint64_t delivered = 0;
    bool overran = false;
    const archive::ZipResult tested =
        archive::TestEntry(walk.Archive(), info.index, delivered, overran);
    if (tested != archive::ZR_OK) {
      walk.Fail(info.name, DataProblem(tested, delivered, info, overran));
      break;
    }
    ++look.entries;
  }
  if (!walk.Fault() && !look.stopped) CheckNothingOutsideIndex(walk);
  look.fault = walk.Fault();
  return look;
}

}  // namespace tavrolunde::transfer
