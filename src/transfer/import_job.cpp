// The Import job: the entries of a cache archive go back into the URL cache,
// each unless the cache holds its URL at least as new. The archive is outside
// input: every length in it is checked before it is trusted, and its URLs,
// headers and bytes reach the store only through Create and Commit.
//
// States and rules
//  1. Archive opened; "Extracting index file"; index entry found ignoring
//     case, its first piece unpacked through the reader that found it (the
//     data entries get a second reader); tag "v003" checked. The index is
//     unpacked a piece at a time as the records need it, never further
//     (index_entry_source.h), so nothing goes to the temporary folder and
//     data after the last record cost nothing.
//  2. A count read in full and not 0 sets jobTotal and runs the record loop.
//     A loop that fails leaves "Error" (looked up) in the status bar; one that
//     succeeds (all records, a stop, or a damaged index) runs the site report
//     unless DontGenerateList, then clears the status bar. A count of 0 does
//     neither: "Extracting index file" stays.
//  3. Record k: title percentage; record read; entry k described; the record
//     must be complete, within the limits, named as entry k, and entry k's
//     size plausible for the archive, else "Index is damaged" ends the loop as
//     a success. Entry k is read in pieces of fixed size straight into its
//     new local file; the page title is looked for in its first megabyte.
//     The entries are described and inflated a bounded stretch ahead on a
//     thread of their own (entry_feed.h), which alone uses the second reader
//     while the records are read.
//  4. Newer wins: a cache entry whose last-modified time is the record's or
//     later is kept, and so is one the store cannot look up; the URL is shown.
//     Otherwise a new local file is created, written and committed with the
//     record's times, type and headers; the commit replaces the old entry in
//     one step, so the old entry stays until the new one is in place. A
//     committed entry is offered to the history. A record of a type the
//     cache keeps none of (cookies, for a browser's cache) is read through
//     and counted as left out.
//  5. A stop request is honoured after the record in progress.
//  6. Clean-up on every way out: both readers of the archive closed; title
//     "Tavrolunde" once the index is open.
//
// Failure paths (nothing restored before a failure is removed)
//  F  the archive cannot be opened: "Cannot open ZIP file".
//  G  no index entry (also any file that is no ZIP file): "Cannot find index file".
//  H  the index entry cannot be unpacked: "Cannot unzip index file". Damage
//     within its first piece (for an index of up to 64 KiB, any damage) is
//     found before any record is used; damage further on ends the record loop
//     where a record reaches it, as L does.
//  K  another tag: "Incompatible version of cache file".
//  L  describing or extracting entry k fails: the archive layer's text.
//  M  writing a new local file fails: the system error; that file is removed.
//  Skipped without a message (the entry still read through): a cache
//  entry or local file that cannot be made, a commit that fails (its new file
//  is removed).
//
// The outcome counts the records read and what became of each, names the
// first failure shown, "Index is damaged" included, and carries the report the run wrote: a
// damaged index or a stop still ends with the report.
#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <utility>

#include <zlib.h>

#include "archive/zip_archive.h"
#include "platform/last_error.h"
#include "feedback/job_feedback.h"
#include "platform/file.h"
#include "report/site_report.h"
#include "transfer/entry_feed.h"
#include "transfer/file_remover.h"
#include "transfer/history_entry.h"
#include "transfer/index_entry_source.h"
#include "transfer/index_file.h"
#include "transfer/index_walk.h"
#include "transfer/jobs.h"
#include "transfer/zip_failure.h"
#include "transfer/write_groups.h"

namespace tavrolunde::transfer {

namespace {

constexpr std::size_t kZipErrorTextBuffer = 1000;

struct ImportRun {
  Session& session;
  const std::string& archivePath;
  archive::ArchiveHandle* archive;  // the feed's alone while the records are read
  EntryFeed* feed = nullptr;
  IndexEntrySource& index;
  uint64_t indexBytesLeft;
  uint64_t archiveSize;
  JobOutcome outcome;
  // The title of the page being restored; kept from entry to entry, so that
  // its memory is allocated once.
  TitleFinder titles;
};

enum class LoopEnd { Completed, Stopped, Damaged, Failed };

// Why the archive has no index entry (G), as list and test tell it: no ZIP
// file, an archive cut short or damaged, or a whole archive of something else.
std::string MissingIndexText(Session& session, archive::ArchiveHandle* archive) {
  switch (archive::ShapeOf(archive)) {
    case archive::ArchiveShape::NotZip:
      return LookupText(session, "Not a ZIP file");
    case archive::ArchiveShape::DamagedOrIncomplete:
      return LookupText(session, "The archive is damaged or incomplete");
    case archive::ArchiveShape::Whole:
      break;
  }
  return LookupText(session, "It holds no cache archive index");
}

// H: the index entry's data are damaged. Its reason is the archive's, never
// a system error left over from an unrelated call.
void ShowIndexDamaged(Session& session, const std::string& archivePath) {
  ShowErrorBox(session, LookupText(session, "Cannot unzip index file") + "\n" + archivePath +
                            ": " + LookupText(session, "The archive is damaged or incomplete"));
}

// The data's CRC-32, handed to the commit: a store that seals its files with
// one (a browser's cache) then need not read the file back.
uint32_t DataCrc32Start() { return static_cast<uint32_t>(crc32(0, nullptr, 0)); }
uint32_t DataCrc32(uint32_t crc, const char* data, std::size_t size) {
  return static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(size)));
}

// Whether the cache keeps its own entry for the record's URL. A lookup that
// fails cannot tell, and an entry that may be newer is never overwritten.
bool CacheKeepsItsEntry(Session& session, const platform::EntryRequest& request,
                        const IndexRecord& record) {
  platform::CacheEntryInfo existing;
  switch (session.cache->LookupFor(request, existing)) {
    case platform::LookupResult::Absent:
      return false;
    case platform::LookupResult::Found:
      return CompareFileTime(record.lastModified, existing.lastModified) <= 0;
    case platform::LookupResult::Failed:
      break;
  }
  return true;
}

// The file Create made is new and empty, so it is opened without being
// truncated: a file truncated and then written is written out to the disk
// when it is closed, and every entry would wait for that. A store whose
// Create only names the file gets it made here.
platform::File OpenCreatedFile(const std::string& path) {
  platform::File file(path, platform::FileMode::WriteExisting);
  if (!file.IsOpen()) file = platform::File(path, platform::FileMode::CreateAlways);
  return file;
}

// Step 4 for a record the cache does not keep: a new local file receives the
// entry piece by piece and is committed. False when reading the entry (L) or
// writing the file (M) fails; the new file then goes, and the old entry of
// the URL is untouched, as it is until the commit. A cache entry or file that
// cannot be made skips the record, but the entry is still read through, so a
// damaged one fails the same way whatever the cache does.
bool RecreateEntry(ImportRun& run, const platform::EntryRequest& entryRequest,
                   const IndexRecord& record) {
  Session& session = run.session;
  std::string localFileName;
  FileRemover uncommitted;
  platform::File file;
  if (session.cache->CreateAndOpen(entryRequest, localFileName, file)) {
    uncommitted = FileRemover(localFileName);
    if (!file.IsOpen()) file = OpenCreatedFile(localFileName);
  }
  const bool created = file.IsOpen();
  if (created) SetStatusText(session, record.url);
  TitleFinder& titles = run.titles;
  titles.Start(created && session.history ? std::string_view(record.headers) : std::string_view());
  archive::ZipResult result = archive::ZR_OK;
  platform::ErrorCode code = 0;
  uint32_t crc = DataCrc32Start();
  const StreamEnd end = run.feed->Stream(
      [&](const char* data, std::size_t size) {
        titles.Take(std::string_view(data, size));
        if (!created) return true;
        crc = DataCrc32(crc, data, size);
        return file.Write(data, size);
      },
      result, code);
  if (end == StreamEnd::Damaged) {  // L
    run.outcome.Fail(ShowZipResult(session, result, kZipErrorTextBuffer, run.archivePath, code),
                     run.archivePath, code);
    return false;
  }
  if (end == StreamEnd::SinkStopped || (created && !file.Close())) {  // M
    const platform::ErrorCode code = ReportLastError(session);
    run.outcome.FailWithSystemError(localFileName, code);
    return false;
  }
  if (!created) {
    ++run.outcome.entriesSkipped;
    return true;
  }
  platform::CommitRequest request;
  request.url = record.url;
  request.localFileName = localFileName;
  request.expires = record.expires;
  request.lastModified = record.lastModified;
  request.entryType = record.entryType;
  request.headers = record.headers;
  request.dataCrc32 = crc;
  // Another import into the profile may commit the URL between the lookup
  // and this commit: the store decides again when it writes the row.
  request.onlyIfNewer = true;
  if (!session.cache->Commit(request)) {
    ++run.outcome.entriesSkipped;
    return true;
  }
  uncommitted.Keep();
  ++run.outcome.entriesRestored;
  AddHistoryEntry(session.history, record.url, titles.Title());
  return true;
}

// Steps 3 (extraction) and 4 for a record that matched entry k. An entry the
// cache keeps, or one of a type it keeps none of, is still read through to
// its CRC-32.
bool RestoreRecord(ImportRun& run, const IndexRecord& record,
                   const archive::EntryInfo& info) {
  platform::EntryRequest request;
  request.url = record.url;
  request.expectedSize = static_cast<uint64_t>(info.uncompressedSize);
  request.headers = record.headers;
  request.entryType = record.entryType;
  const bool leftOut = !run.session.cache->KeepsEntryType(record.entryType);
  if (!leftOut && !CacheKeepsItsEntry(run.session, request, record)) {
    return RecreateEntry(run, request, record);
  }
  archive::ZipResult result = archive::ZR_OK;
  platform::ErrorCode code = 0;
  if (run.feed->Stream([](const char*, std::size_t) { return true; }, result, code) !=
      StreamEnd::Intact) {  // L
    run.outcome.Fail(
        ShowZipResult(run.session, result, kZipErrorTextBuffer, run.archivePath, code),
        run.archivePath, code);
    return false;
  }
  ++(leftOut ? run.outcome.cookiesLeftOut : run.outcome.entriesKept);
  SetStatusText(run.session, record.url);
  return true;
}

LoopEnd RunRecordLoop(ImportRun& run, uint32_t count) {
  Session& session = run.session;
  const WriteGroups groups(*session.cache, session.history);
  EntryFeed feed(run.archive, count);
  run.feed = &feed;
  for (uint32_t k = 0; k < count; ++k) {
    IndexRecord record;
    const RecordRead read = ReadIndexRecord(run.index, run.indexBytesLeft, record);
    archive::EntryInfo info;
    const int position = k <= INT_MAX ? static_cast<int>(k) : INT_MIN;
    platform::ErrorCode describeError = 0;
    const archive::ZipResult described = feed.Describe(position, info, describeError);
    // Reading the record and describing the entry show nothing, so the
    // progress can name the record's URL and still come first on the window.
    ShowProgress(session, JobKind::Import, static_cast<int32_t>(k),
                 read == RecordRead::Complete ? std::string_view(record.url) : std::string_view());
    if (described != archive::ZR_OK) {  // L
      run.outcome.Fail(ShowZipResult(session, described, kZipErrorTextBuffer, run.archivePath,
                                     describeError),
                       run.archivePath, describeError);
      return LoopEnd::Failed;
    }
    if (run.index.Failure() != archive::ZR_OK) {  // H, further into the index
      ShowIndexDamaged(session, run.archivePath);
      run.outcome.Fail("Cannot unzip index file", run.archivePath, 0);
      return LoopEnd::Failed;
    }
    if (read != RecordRead::Complete || info.name != record.entryName ||
        !PlausibleDataSize(info, run.archiveSize)) {
      ShowErrorBox(session, LookupText(session, "Index is damaged"));
      return LoopEnd::Damaged;
    }
    ++run.outcome.recordsRead;
    if (!RestoreRecord(run, record, info)) return LoopEnd::Failed;
    if (CancelRequested(session)) return LoopEnd::Stopped;
  }
  return LoopEnd::Completed;
}

// The end of a record loop that did not fail, and the report it leads to.
void EndWithReport(ImportRun& run, LoopEnd end) {
  Session& session = run.session;
  JobOutcome& outcome = run.outcome;
  if (end == LoopEnd::Stopped) outcome.end = JobEnd::Stopped;
  if (end == LoopEnd::Damaged) outcome.Fail("Index is damaged", run.archivePath, 0);
  if (!session.options.DontGenerateList) {
    const JobOutcome report = report::WriteSiteReport(session, run.archivePath);
    outcome.reportFile = report.reportFile;
    if (report.Failed()) {
      outcome.Fail(report.failure.messageKey, report.failure.file, report.failure.systemError);
    }
  }
  SetStatusText(session, "");
}

// Steps 1 (from the open index file on) and 2.
void ReadIndexAndRestore(ImportRun& run) {
  Session& session = run.session;
  uint32_t count = 0;
  if (ReadIndexHeader(run.index, run.indexBytesLeft, count) == IndexHeader::Incompatible) {  // K
    ShowErrorBox(session, LookupText(session, "Incompatible version of cache file"));
    run.outcome.Fail("Incompatible version of cache file", run.archivePath, 0);
    return;
  }
  if (count == 0) return;
  run.outcome.started = true;
  session.jobTotal = static_cast<int32_t>(count);
  const LoopEnd end = RunRecordLoop(run, count);
  if (end == LoopEnd::Failed) {
    SetStatusText(session, LookupText(session, "Error"));
    return;
  }
  EndWithReport(run, end);
}

// Step 1 up to the index's first piece: the index entry opened to be read as
// the records need it; null with `failure` set when G or H happened. The
// reader that found the index keeps it, as it stands on its central record
// (finding it in another reader would walk the central directory again), and
// `archive` becomes a second reader, for the data entries.
std::unique_ptr<IndexEntrySource> OpenIndex(Session& session, archive::Archive& archive,
                                            const std::string& archivePath, uint64_t& claimedSize,
                                            JobOutcome& failure) {
  SetStatusText(session, LookupText(session, "Extracting index file"));
  int indexEntry = -1;
  archive::EntryInfo indexInfo;
  if (archive::FindEntry(archive.get(), kIndexEntryName, true, indexEntry, indexInfo) !=
          archive::ZR_OK ||
      indexEntry == -1) {  // G
    ShowErrorBox(session, LookupText(session, "Cannot find index file") + "\n" + archivePath +
                              ": " + MissingIndexText(session, archive.get()));
    failure = FailedOutcome("Cannot find index file", archivePath, 0);
    return nullptr;
  }
  claimedSize = static_cast<uint64_t>(std::max<int64_t>(indexInfo.uncompressedSize, 0));
  // The data entries are read while the index is still being read, and a
  // reader has one entry open at a time.
  archive::Archive dataReader = archive::OpenArchive(archivePath, 0, archive::KindFile);
  if (!dataReader) {  // F, for the second reader
    const platform::ErrorCode code = platform::LastError();
    ShowFailureBox(session, LookupText(session, "Cannot open ZIP file"), archivePath, code);
    failure = FailedOutcome("Cannot open ZIP file", archivePath, code);
    return nullptr;
  }
  auto index = std::make_unique<IndexEntrySource>(std::move(archive), indexEntry, claimedSize);
  archive = std::move(dataReader);
  if (!index->Start()) {  // H
    ShowIndexDamaged(session, archivePath);
    failure = FailedOutcome("Cannot unzip index file", archivePath, 0);
    return nullptr;
  }
  return index;
}

}  // namespace

JobOutcome RunImportBody(Session& session, const std::string& archivePath) {
  // A browser that runs on the cache rewrites its index as it closes, so
  // entries written beside it would vanish: nothing is written at all.
  if (const long holder = session.cacheHolder ? session.cacheHolder() : 0; holder != 0) {
    ShowErrorBox(session, LookupFilledText(session,
                                           "The browser (process %1) is using this cache: close the browser first",
                                           {std::to_string(holder)}));
    return FailedOutcome("The browser (process %1) is using this cache: close the browser first", "", 0);
  }
  archive::Archive archive = archive::OpenArchive(archivePath, 0, archive::KindFile);
  if (!archive) {  // F
    const platform::ErrorCode code = platform::LastError();
    ShowFailureBox(session, LookupText(session, "Cannot open ZIP file"), archivePath, code);
    return FailedOutcome("Cannot open ZIP file", archivePath, code);
  }
  uint64_t indexSize = 0;
  JobOutcome failure;
  const std::unique_ptr<IndexEntrySource> index =
      OpenIndex(session, archive, archivePath, indexSize, failure);
  if (!index) return failure;

  const int64_t archiveSize = platform::FileSize(archivePath);
  ImportRun run{session, archivePath, archive.get(), nullptr, *index, indexSize,
                archiveSize > 0 ? static_cast<uint64_t>(archiveSize) : 0, {}, {}};
  ReadIndexAndRestore(run);
  run.outcome.historySkipped =
      session.history && session.history->Skipped() && run.outcome.entriesRestored > 0;
  session.window->SetTitle(kProgramTitle);
  return std::move(run.outcome);
}

}  // namespace tavrolunde::transfer
