// The Export job: every transferable URL-cache entry becomes one data entry of
// a cache archive, followed by the index file. The archive is built in a
// temporary file beside the target and moved over it only once it is complete,
// so a failed or interrupted export never costs the user the archive already
// there.
//
// States and rules
//  1. Overwrite question: a target that opens for writing is asked about; any
//     answer but Yes ends the job (A). A target that exists but cannot be
//     opened for writing (read-only) is not replaced: B.
//  2. The new archive is created as a pending file in the target's folder
//     (no name yet where the filesystem allows); none: B. The temporary index
//     file is made in the temporary folder the same way; none: C. The index
//     header follows (D).
//  3. Counting pass: jobTotal = transferable entries; an enumeration failure is
//     shown and the count reached stands.
//  4. Main pass, per transferable entry: title percentage, then the entry is
//     skipped without using a running number when its URL does not fit the
//     index (10000 bytes with terminator), its block cannot be allocated, its
//     file cannot be opened or read, or it yields no byte. Otherwise the file is
//     read up to the cached size or its end, the URL shown, the data entry
//     added and its record written. Entries are deflated on other threads
//     while later ones are read (export_pipeline.h) and written in the order
//     read, so the archive is the same as from one thread. After every entry
//     from the second on a stop request ends the pass as a success; what was
//     read by then is written.
//  5. The count is patched (also after a stop), the index file closed and added
//     last ("Adding index file"), the archive closed, flushed and published
//     over the target with the old archive's permission bits (a new one is
//     private: it holds cookies). Success: empty status text, title "Tavrolunde".
//
// Failure paths (the new archive is removed on each; an old one stays as it was)
//  A  answer not Yes: nothing created.
//  B  the archive cannot be created: "Cannot create ZIP file".
//  C  no temporary index file: the system error; title "Tavrolunde".
//  D  the header, the main pass, the count or closing the index file fails:
//     the main pass's own message if any, then the system error; failure tail.
//  E  adding the index entry or closing the archive fails: the archive
//     layer's text; moving the archive into place fails: the system error;
//     failure tail.
//  Failure tail: controls unlocked, status "Error" (not looked up), title kept
//  at the last percentage shown. The temporary index file goes on every way out.
//
// The outcome names the first failure the user was shown (a later box of the
// same path only repeats its system error) and counts the data entries written,
// also after a stop.
#include <zlib.h>

#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "archive/zip_archive.h"
#include "feedback/job_feedback.h"
#include "platform/cache_walk.h"
#include "platform/file.h"
#include "platform/last_error.h"
#include "platform/pending_file.h"
#include "transfer/export_pipeline.h"
#include "transfer/index_file.h"
#include "transfer/jobs.h"
#include "transfer/zip_failure.h"
#include "transfer/transferable.h"

namespace tavrolunde::transfer {

namespace {

constexpr std::size_t kEntryErrorTextBuffer = 260;
constexpr std::size_t kIndexErrorTextBuffer = 100;

// What one export holds open. Members are destroyed in reverse order, so each
// file is closed before its remover deletes it.
struct ExportRun {
  Session& session;
  const std::string& target;
  std::optional<platform::PendingFile> newArchive;
  archive::Archive archive;
  std::optional<platform::PendingFile> indexFile;
  platform::File index;
  JobOutcome outcome;
  uint32_t entriesRead = 0;  // numbers the data entries; written ones follow
  // Why the main pass failed, for the report that follows it: on Windows the
  // calls made between the failure and the report (the workers' ending, the
  // window's) may change the thread's last error.
  platform::ErrorCode passError = 0;
};

enum class PassEnd { Done, Stopped, Failed };

std::string FolderOf(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  return (folder / "").string();
}

// A URL is text: it ends at its first zero byte.
std::string_view UrlText(const std::string& url) {
  return std::string_view(url.c_str());
}

enum class TargetCheck { Writable, Locked, Declined };

// Step 1. `lockError` receives why a target that exists cannot be written.
TargetCheck CheckTarget(Session& session, const std::string& path, platform::ErrorCode& lockError) {
  platform::File probe(path, platform::FileMode::WriteExisting);
  if (!probe.IsOpen()) {
    lockError = platform::LastError();
    return platform::FileExists(path) ? TargetCheck::Locked : TargetCheck::Writable;
  }
  probe.Close();
  const platform::MessageAnswer answer = session.window->MessageBox(
      LookupText(session, "The file already exists. Overwrite") + "\n" + path, kProgramTitle,
      platform::MessageIcon::Question, platform::MessageButtons::YesNo, true);
  return answer == platform::MessageAnswer::Yes ? TargetCheck::Writable : TargetCheck::Declined;
}

uint32_t DataCrc32(const char* data, std::size_t size) {
  return static_cast<uint32_t>(
      crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data), size));
}

// Reads up to the cached size of the entry's data into the item: the cached
// size bounds the read, and a file that has shrunk gives what it holds. False
// when the entry must be skipped (no memory, a file that cannot be read, no
// byte at all, or data other than the CRC-32 the store keeps of it, as in an
// entry another program is writing).
bool ReadCachedFile(const platform::CacheEntryInfo& entry, ExportItem& item) {
  try {
    item.data.resize(entry.sizeLow);
  } catch (const std::bad_alloc&) {
    return false;
  }
  platform::File file(entry.localFileName, platform::FileMode::ReadPlain);
  if (!file.IsOpen()) return false;
  if (entry.dataOffset != 0 && !file.Seek(entry.dataOffset)) return false;
  std::size_t& length = item.length;
  while (length < item.data.size()) {
    std::size_t got = 0;
    if (!file.Read(item.data.data() + length, item.data.size() - length, got)) return false;
    if (got == 0) break;
    length += got;
  }
  return length > 0 && (!entry.dataCrc32 || DataCrc32(item.data.data(), length) == *entry.dataCrc32);
}

// Step 4 for one transferable entry up to handing it on. Fails only when
// writing the archive or the index has failed; an entry that cannot be read
// is skipped.
bool ExportEntry(ExportRun& run, ExportPipeline& pipeline, const platform::CacheEntryInfo& entry) {
  const std::string_view url = UrlText(entry.url);
  if (url.size() + 1 > kMaxUrlLength) {
    ++run.outcome.entriesSkipped;
    return true;
  }
  ExportItem* item = pipeline.Acquire();
  if (!item) return false;  // writing an earlier entry failed
  if (!ReadCachedFile(entry, *item)) {
    pipeline.Release();
    ++run.outcome.entriesSkipped;
    return true;
  }
  SetStatusText(run.session, std::string(url));
  item->record = IndexRecord{std::string(url),    entry.headers,
                             entry.entryType,     entry.lastModified,
                             entry.expires,       MakeEntryName(entry.localFileName, ++run.entriesRead)};
  return pipeline.Submit();
}

// The rest of step 4, in the order the entries were read: the data entry and
// its record.
bool WriteEntry(ExportRun& run, ExportItem& item) {
  // The error report after a failed entry must name this failure, not one left
  // behind by an entry skipped earlier.
  platform::SetLastError(0);
  archive::ZipResult added = item.compressResult;
  if (!item.deflated) {
    added = archive::AddEntry(run.archive.get(), item.record.entryName, item.data.data(),
                              item.length, archive::KindMemory);
  } else if (added == archive::ZR_OK) {
    added = archive::AddCompressedEntry(run.archive.get(), item.compressed);
  }
  if (added != archive::ZR_OK) {
    run.passError = platform::LastError();
    run.outcome.Fail(
        ShowZipResult(run.session, added, kEntryErrorTextBuffer, run.target, run.passError),
        run.target, run.passError);
    return false;
  }
  ++run.outcome.entriesWritten;
  if (WriteIndexRecord(run.index, item.record)) return true;
  run.passError = platform::LastError();
  return false;
}

void CountTransferable(Session& session) {
  session.jobTotal = 0;
  platform::WalkCacheEntries(
      *session.cache,
      [&session](const platform::CacheEntryInfo& entry) {
        if (IsTransferable(entry)) ++session.jobTotal;
      },
      [&session] { ShowLastErrorInfo(session); });
}

// Every entry read is written before the pass ends, also after a stop.
PassEnd RunMainPass(ExportRun& run) {
  Session& session = run.session;
  ExportPipeline pipeline(session.exportThreads,
                          [&run](ExportItem& item) { return WriteEntry(run, item); });
  int32_t transferable = 0;
  uint64_t walked = 0;
  bool writeFailed = false;
  const platform::WalkEnd walk = platform::WalkCacheEntries(
      *session.cache,
      [&](const platform::CacheEntryInfo& entry) {
        if (IsTransferable(entry)) {
          ShowProgress(session, JobKind::Export, transferable++, UrlText(entry.url));
          writeFailed = !ExportEntry(run, pipeline, entry);
          if (writeFailed) return platform::EntryVisit::Stop;
        }
        const bool stop = ++walked >= 2 && CancelRequested(session);
        return stop ? platform::EntryVisit::Stop : platform::EntryVisit::Continue;
      },
      [&run] {
        run.passError = ShowLastErrorInfo(run.session);
        run.outcome.Fail("Error", "", run.passError);
      });
  if (walk == platform::WalkEnd::Failed || writeFailed) return PassEnd::Failed;
  const PassEnd end = walk == platform::WalkEnd::Stopped ? PassEnd::Stopped : PassEnd::Done;
  return pipeline.Drain() ? end : PassEnd::Failed;
}

// Steps 2 to 4 and the patching: the index is complete and closed on success.
PassEnd WriteEntriesAndIndex(ExportRun& run) {
  if (!WriteIndexHeader(run.index)) return PassEnd::Failed;
  CountTransferable(run.session);
  const PassEnd pass = RunMainPass(run);
  // Entries the cache itself found damaged or half written never reached the pass.
  run.outcome.entriesSkipped += run.session.cache->EntriesPassedOver();
  if (pass == PassEnd::Failed) {
    platform::SetLastError(run.passError);
    return PassEnd::Failed;
  }
  if (!PatchRecordCount(run.index, run.outcome.entriesWritten)) return PassEnd::Failed;
  return run.index.Close() ? pass : PassEnd::Failed;
}

// Closes the archive and gives it the target's name in one step, so that the
// target is either the old archive or the complete new one.
bool PublishArchive(ExportRun& run) {
  const archive::ZipResult closed = archive::CloseArchive(std::move(run.archive));
  if (closed != archive::ZR_OK) {
    const platform::ErrorCode code = platform::LastError();
    run.outcome.Fail(ShowZipResult(run.session, closed, kIndexErrorTextBuffer, run.target, code),
                     run.target, code);
    return false;
  }
  if (!run.newArchive->Publish(run.target)) {
    const platform::ErrorCode code = ReportLastError(run.session);
    run.outcome.FailWithSystemError(run.target, code);
    return false;
  }
  return true;
}

// The new archive has no name until it is complete (where the filesystem
// allows), so a killed export leaves nothing beside the target; publishing
// it replaces the old archive in one step and keeps its permission bits.
bool CreateNewArchive(ExportRun& run) {
  run.newArchive.emplace(FolderOf(run.target));
  if (!run.newArchive->Valid()) return false;
  run.archive = archive::CreateArchive(run.newArchive->Path(), 0, archive::KindFile);
  return run.archive != nullptr;
}

bool CreateIndexFile(ExportRun& run) {
  run.indexFile.emplace(run.session.tempDirectory);
  if (!run.indexFile->Valid()) return false;
  run.index = platform::File(run.indexFile->Path(), platform::FileMode::CreateAlways);
  return run.index.IsOpen();
}

JobOutcome FailureTail(ExportRun& run) {
  run.archive.reset();
  run.newArchive.reset();
  UnlockControls(run.session);
  SetStatusText(run.session, "Error");
  return run.outcome;
}

}  // namespace

JobOutcome RunExportBody(Session& session, const std::string& archivePath) {
  platform::ErrorCode lockError = 0;
  const TargetCheck target = CheckTarget(session, archivePath, lockError);
  if (target == TargetCheck::Declined) {  // A
    JobOutcome declined;
    declined.end = JobEnd::Declined;
    return declined;
  }

  ExportRun run{session, archivePath, std::nullopt, nullptr, std::nullopt, platform::File(), {}};
  if (target == TargetCheck::Locked || !CreateNewArchive(run)) {  // B
    const platform::ErrorCode code =
        target == TargetCheck::Locked ? lockError : platform::LastError();
    ShowFailureBox(session, LookupText(session, "Cannot create ZIP file"), archivePath, code);
    return FailedOutcome("Cannot create ZIP file", archivePath, code);
  }
  if (!CreateIndexFile(run)) {  // C
    const std::string file = session.tempDirectory;
    const platform::ErrorCode code = ReportLastError(session);
    session.window->SetTitle(kProgramTitle);
    JobOutcome outcome;
    outcome.FailWithSystemError(file, code);
    return outcome;
  }

  const PassEnd pass = WriteEntriesAndIndex(run);
  if (pass == PassEnd::Failed) {  // D
    const platform::ErrorCode code = ReportLastError(session);
    run.outcome.FailWithSystemError(session.tempDirectory, code);
    run.index = platform::File();
    run.indexFile.reset();
    return FailureTail(run);
  }

  SetStatusText(session, LookupText(session, "Adding index file"));
  const archive::ZipResult added =
      archive::AddEntry(run.archive.get(), kIndexEntryName, run.indexFile->Path().c_str(), 0,
                        archive::KindFile);
  const platform::ErrorCode addError = platform::LastError();
  run.indexFile.reset();
  if (added != archive::ZR_OK) {  // E
    run.outcome.Fail(ShowZipResult(session, added, kIndexErrorTextBuffer, archivePath, addError),
                     archivePath, addError);
    return FailureTail(run);
  }
  if (!PublishArchive(run)) return FailureTail(run);  // E
  SetStatusText(session, "");
  session.window->SetTitle(kProgramTitle);
  run.outcome.end = pass == PassEnd::Stopped ? JobEnd::Stopped : JobEnd::Completed;
  return run.outcome;
}

}  // namespace tavrolunde::transfer
