// The Import job: the entries of a cache archive go back into the URL cache,
// each unless the cache holds its URL at least as new. The archive is outside
// input: every length in it is checked before it is trusted, and its URLs,
// headers and bytes reach the store only through Create and Commit.
//
// States and rules
//  1. Temporary index file made in the temporary folder; archive opened;
//     "Extracting index file"; index entry found ignoring case and extracted
//     into the temporary file; the file opened; tag "v003" checked.
//  2. A count read in full and not 0 sets jobTotal and runs the record loop.
//     A loop that fails leaves "Error" (looked up) in the status bar; one that
//     succeeds (all records, a stop, or a damaged index) runs the site report
//     unless DontGenerateList, then clears the status bar. A count of 0 does
//     neither: "Extracting index file" stays.
//  3. Record k: title percentage; record read; entry k described; the record
//     must be complete, within the limits, named as entry k, and entry k's
//     size plausible for the archive, else "Index is damaged" ends the loop as
//     a success. Entry k extracted into a block of its size + 1 zero byte.
//  4. Newer wins: a cache entry whose last-modified time is the record's or
//     later is kept, and so is one the store cannot look up; the URL is shown.
//     Otherwise a new local file is created, written and committed with the
//     record's times, type and headers; the commit replaces the old entry in
//     one step, so the old entry stays until the new one is in place. A
//     committed entry is offered to the history.
//  5. A stop request is honoured after the record in progress.
//  6. Clean-up on every way out: index file closed and deleted, archive
//     closed; title "Tavrolunde" from J on.
//
// Failure paths (nothing restored before a failure is removed)
//  F  the archive cannot be opened: "Cannot open ZIP file".
//  G  no index entry (also any file that is no ZIP file): "Cannot find index file".
//  H  the index entry cannot be extracted: "Cannot unzip index file".
//  J  the extracted index file cannot be opened: no message.
//  K  another tag: "Incompatible version of cache file".
//  L  describing or extracting entry k fails: the archive layer's text.
//  M  writing a new local file fails: the system error; that file is removed.
//  Skipped without a message: a block that cannot be allocated, a cache
//  entry or local file that cannot be made, a commit that fails (its new file
//  is removed). No temporary file is made at all: the system error.
#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <string>

#include "archive/zip_archive.h"
#include "feedback/job_feedback.h"
#include "platform/file.h"
#include "platform/temp_file.h"
#include "report/site_report.h"
#include "transfer/file_remover.h"
#include "transfer/history_entry.h"
#include "transfer/index_file.h"
#include "transfer/jobs.h"
#include "transfer/write_groups.h"

namespace tavrolunde::transfer {

namespace {

constexpr std::size_t kZipErrorTextBuffer = 1000;
// Deflate cannot expand data more than this, so an entry claiming more than
// its compressed bytes times this (plus room for tiny entries) lies.
constexpr uint64_t kMaxDeflateRatio = 1032;
constexpr uint64_t kSmallEntrySlack = 64 * 1024;
// The export takes only files below 4 GiB.
constexpr int64_t kMaxDataEntrySize = 0xFFFFFFFF;

struct ImportRun {
  Session& session;
  archive::ArchiveHandle* archive;
  platform::File& index;
  uint64_t indexBytesLeft;
  uint64_t archiveSize;
};

enum class LoopEnd { Succeeded, Failed };

void ShowZipResult(Session& session, archive::ZipResult result) {
  std::string text(kZipErrorTextBuffer, '\0');
  archive::ZipResultText(result, text.data(), text.size());
  text.resize(std::char_traits<char>::length(text.c_str()));
  ShowErrorBox(session, text);
}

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

// Whether the cache keeps its own entry for the record's URL. A lookup that
// fails cannot tell, and an entry that may be newer is never overwritten.
bool CacheKeepsItsEntry(Session& session, const IndexRecord& record) {
  platform::CacheEntryInfo existing;
  switch (session.cache->Lookup(record.url, existing)) {
    case platform::LookupResult::Absent:
      return false;
    case platform::LookupResult::Found:
      return CompareFileTime(record.lastModified, existing.lastModified) <= 0;
    case platform::LookupResult::Failed:
      break;
  }
  return true;
}

// Puts the data in a new local file and commits it. False only when writing
// the file fails (M); the old entry of the URL is untouched until the commit.
bool RecreateEntry(Session& session, const IndexRecord& record, const char* data,
                   std::size_t length) {
  std::string localFileName;
  if (!session.cache->Create(record.url, length, "", localFileName)) return true;
  FileRemover uncommitted(localFileName);
  platform::File file(localFileName, platform::FileMode::CreateAlways);
  if (!file.IsOpen()) return true;
  SetStatusText(session, record.url);
  if (!file.Write(data, length) || !file.Close()) {
    ReportLastError(session);
    return false;
  }
  platform::CommitRequest request;
  request.url = record.url;
  request.localFileName = localFileName;
  request.expires = record.expires;
  request.lastModified = record.lastModified;
  request.entryType = record.entryType;
  request.headers = record.headers;
  if (!session.cache->Commit(request)) return true;
  uncommitted.Keep();
  AddHistoryEntry(session.history, record.url, std::string_view(data, length), record.headers);
  return true;
}

// Steps 3 (extraction) and 4 for a record that matched entry k.
bool RestoreRecord(ImportRun& run, int k, const IndexRecord& record,
                   const archive::EntryInfo& info) {
  const auto length = static_cast<std::size_t>(info.uncompressedSize);
  std::unique_ptr<char[]> block(new (std::nothrow) char[length + 1]());
  if (!block) return true;
  const archive::ZipResult extracted =
      archive::ExtractEntry(run.archive, k, block.get(), length, archive::KindMemory);
  if (extracted != archive::ZR_OK && extracted != archive::ZR_MORE) {  // L
    ShowZipResult(run.session, extracted);
    return false;
  }
  block[length] = '\0';
  if (CacheKeepsItsEntry(run.session, record)) {
    SetStatusText(run.session, record.url);
    return true;
  }
  return RecreateEntry(run.session, record, block.get(), length);
}

LoopEnd RunRecordLoop(ImportRun& run, uint32_t count) {
  Session& session = run.session;
  const WriteGroups groups(*session.cache, session.history);
  for (uint32_t k = 0; k < count; ++k) {
    ShowTitleProgress(session, static_cast<int32_t>(k), JobKind::Import);
    IndexRecord record;
    const RecordRead read = ReadIndexRecord(run.index, run.indexBytesLeft, record);
    archive::EntryInfo info;
    const int position = k <= INT_MAX ? static_cast<int>(k) : INT_MIN;
    const archive::ZipResult described = archive::GetEntryInfo(run.archive, position, info);
    if (described != archive::ZR_OK) {  // L
      ShowZipResult(session, described);
      return LoopEnd::Failed;
    }
    if (read != RecordRead::Complete || info.name != record.entryName ||
        !PlausibleDataSize(info, run.archiveSize)) {
      ShowErrorBox(session, LookupText(session, "Index is damaged"));
      return LoopEnd::Succeeded;
    }
    if (!RestoreRecord(run, position, record, info)) return LoopEnd::Failed;
    if (CancelRequested(session)) return LoopEnd::Succeeded;
  }
  return LoopEnd::Succeeded;
}

// Steps 1 (from the open index file on) and 2.
void ReadIndexAndRestore(ImportRun& run) {
  Session& session = run.session;
  uint32_t count = 0;
  if (ReadIndexHeader(run.index, run.indexBytesLeft, count) == IndexHeader::Incompatible) {  // K
    ShowErrorBox(session, LookupText(session, "Incompatible version of cache file"));
    return;
  }
  if (count == 0) return;
  session.jobTotal = static_cast<int32_t>(count);
  if (RunRecordLoop(run, count) == LoopEnd::Failed) {
    SetStatusText(session, LookupText(session, "Error"));
    return;
  }
  if (!session.options.DontGenerateList) report::WriteSiteReport(session);
  SetStatusText(session, "");
}

}  // namespace

void RunImportBody(Session& session, const std::string& archivePath) {
  FileRemover indexFile(platform::CreateTempFile(session.tempDirectory, "tavrolunde"));
  if (indexFile.Empty()) {
    ReportLastError(session);
    return;
  }
  archive::Archive archive = archive::OpenArchive(archivePath, 0, archive::KindFile);
  if (!archive) {  // F
    ShowErrorBox(session, LookupText(session, "Cannot open ZIP file"));
    return;
  }
  SetStatusText(session, LookupText(session, "Extracting index file"));
  int indexEntry = -1;
  archive::EntryInfo indexInfo;
  if (archive::FindEntry(archive.get(), kIndexEntryName, true, indexEntry, indexInfo) !=
          archive::ZR_OK ||
      indexEntry == -1) {  // G
    ShowErrorBox(session, LookupText(session, "Cannot find index file"));
    return;
  }
  std::string target = indexFile.Path();
  if (archive::ExtractEntry(archive.get(), indexEntry, target.data(), 0, archive::KindFile) !=
      archive::ZR_OK) {  // H
    ShowErrorBox(session, LookupText(session, "Cannot unzip index file"));
    return;
  }
  const int64_t indexSize = platform::FileSize(indexFile.Path());
  platform::File index(indexFile.Path(), platform::FileMode::ReadExisting);
  if (index.IsOpen() && indexSize >= 0) {  // else J
    const int64_t archiveSize = platform::FileSize(archivePath);
    ImportRun run{session, archive.get(), index, static_cast<uint64_t>(indexSize),
                  archiveSize > 0 ? static_cast<uint64_t>(archiveSize) : 0};
    ReadIndexAndRestore(run);
  }
  session.window->SetTitle(kProgramTitle);
}

}  // namespace tavrolunde::transfer
