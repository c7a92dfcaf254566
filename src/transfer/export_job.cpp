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
//  2. The new archive is created as a temporary file in the target's folder;
//     none: B. The temporary index file is made in the temporary folder; none:
//     C. The index header follows (D).
//  3. Counting pass: jobTotal = transferable entries; an enumeration failure is
//     shown and the count reached stands.
//  4. Main pass, per transferable entry: title percentage, then the entry is
//     skipped without using a running number when its URL does not fit the
//     index (10000 bytes with terminator), its block cannot be allocated, its
//     file cannot be opened or read, or it yields no byte. Otherwise the file is
//     read up to the cached size or its end, the URL shown, the data entry
//     added and its record written. After every entry from the second on a stop
//     request ends the pass as a success.
//  5. The count is patched (also after a stop), the index file closed and added
//     last ("Adding index file"), the archive closed, flushed and renamed over
//     the target. Success: empty status text, title "Tavrolunde".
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
#include <filesystem>
#include <memory>
#include <new>
#include <utility>

#include "archive/zip_archive.h"
#include "feedback/job_feedback.h"
#include "platform/file.h"
#include "platform/last_error.h"
#include "platform/temp_file.h"
#include "transfer/file_remover.h"
#include "transfer/index_file.h"
#include "transfer/jobs.h"
#include "transfer/transferable.h"

namespace tavrolunde::transfer {

namespace {

constexpr std::size_t kEntryErrorTextBuffer = 260;
constexpr std::size_t kIndexErrorTextBuffer = 100;

// What one export holds open. Members are destroyed in reverse order, so each
// file is closed before its remover deletes it.
struct ExportRun {
  Session& session;
  FileRemover newArchive;
  archive::Archive archive;
  FileRemover indexFile;
  platform::File index;
  uint32_t recordCount = 0;
};

enum class Outcome { Done, Failed };

std::string FolderOf(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  return (folder / "").string();
}

// A URL is text: it ends at its first zero byte.
std::string_view UrlText(const std::string& url) {
  return std::string_view(url.c_str());
}

void ShowZipResult(Session& session, archive::ZipResult result, std::size_t bufferSize) {
  std::string text(bufferSize, '\0');
  archive::ZipResultText(result, text.data(), text.size());
  text.resize(std::char_traits<char>::length(text.c_str()));
  ShowErrorBox(session, text);
}

// Step 1. True when the job may go on.
bool MayWriteTarget(Session& session, const std::string& path, bool& targetLocked) {
  platform::File probe(path, platform::FileMode::WriteExisting);
  targetLocked = false;
  if (!probe.IsOpen()) {
    targetLocked = platform::FileExists(path);
    return true;
  }
  probe.Close();
  const platform::MessageAnswer answer = session.window->MessageBox(
      LookupText(session, "The file already exists. Overwrite"), kProgramTitle,
      platform::MessageIcon::Question, platform::MessageButtons::YesNo, true);
  return answer == platform::MessageAnswer::Yes;
}

// Fills `data` with up to `capacity` bytes of the file: the cached size bounds
// the read, and a file that has shrunk gives what it holds.
bool ReadCachedFile(platform::File& file, char* data, std::size_t capacity, std::size_t& length) {
  length = 0;
  while (length < capacity) {
    std::size_t got = 0;
    if (!file.Read(data + length, capacity - length, got)) return false;
    if (got == 0) break;
    length += got;
  }
  return true;
}

// Step 4 for one transferable entry. Fails only when writing the archive or
// the index fails; an entry that cannot be read is skipped.
bool ExportEntry(ExportRun& run, const platform::CacheEntryInfo& entry) {
  const std::string_view url = UrlText(entry.url);
  if (url.size() + 1 > kMaxUrlLength) return true;
  std::unique_ptr<char[]> block(new (std::nothrow) char[entry.sizeLow]);
  if (!block) return true;
  platform::File file(entry.localFileName, platform::FileMode::ReadExisting);
  if (!file.IsOpen()) return true;
  std::size_t length = 0;
  if (!ReadCachedFile(file, block.get(), entry.sizeLow, length) || length == 0) return true;

  ++run.recordCount;
  SetStatusText(run.session, std::string(url));
  IndexRecord record{std::string(url),    entry.headers,
                     entry.entryType,     entry.lastModified,
                     entry.expires,       MakeEntryName(entry.localFileName, run.recordCount)};
  // The error report after a failed entry must name this failure, not one left
  // behind by an entry skipped earlier.
  platform::SetLastError(0);
  const archive::ZipResult added = archive::AddEntry(run.archive.get(), record.entryName,
                                                     block.get(), length, archive::KindMemory);
  if (added != archive::ZR_OK) {
    ShowZipResult(run.session, added, kEntryErrorTextBuffer);
    return false;
  }
  return WriteIndexRecord(run.index, record);
}

void CountTransferable(Session& session) {
  session.jobTotal = 0;
  auto walk = session.cache->Walk();
  platform::CacheEntryInfo entry;
  for (;;) {
    const platform::WalkStep step = walk->Next(entry);
    if (step == platform::WalkStep::End) return;
    if (step == platform::WalkStep::Failed) {
      ShowLastErrorInfo(session);
      return;
    }
    if (IsTransferable(entry)) ++session.jobTotal;
  }
}

Outcome RunMainPass(ExportRun& run) {
  Session& session = run.session;
  auto walk = session.cache->Walk();
  platform::CacheEntryInfo entry;
  int32_t transferable = 0;
  for (uint64_t walked = 1;; ++walked) {
    const platform::WalkStep step = walk->Next(entry);
    if (step == platform::WalkStep::End) return Outcome::Done;
    if (step == platform::WalkStep::Failed) {
      ShowLastErrorInfo(session);
      return Outcome::Failed;
    }
    if (IsTransferable(entry)) {
      ShowTitleProgress(session, transferable++, JobKind::Export);
      if (!ExportEntry(run, entry)) return Outcome::Failed;
    }
    if (walked >= 2 && CancelRequested(session)) return Outcome::Done;
  }
}

// Steps 2 to 4 and the patching: the index is complete and closed on success.
Outcome WriteEntriesAndIndex(ExportRun& run) {
  if (!WriteIndexHeader(run.index)) return Outcome::Failed;
  CountTransferable(run.session);
  if (RunMainPass(run) == Outcome::Failed) return Outcome::Failed;
  if (!PatchRecordCount(run.index, run.recordCount)) return Outcome::Failed;
  return run.index.Close() ? Outcome::Done : Outcome::Failed;
}

// Closes the archive, flushes it to the disk and moves it over the target, so
// that the target is either the old archive or the complete new one.
bool PublishArchive(ExportRun& run, const std::string& target) {
  const archive::ZipResult closed = archive::CloseArchive(std::move(run.archive));
  if (closed != archive::ZR_OK) {
    ShowZipResult(run.session, closed, kIndexErrorTextBuffer);
    return false;
  }
  platform::File written(run.newArchive.Path(), platform::FileMode::WriteExisting);
  if (!written.IsOpen() || !written.Sync() || !written.Close() ||
      !platform::RenameFile(run.newArchive.Path(), target)) {
    ReportLastError(run.session);
    return false;
  }
  run.newArchive.Keep();
  return true;
}

// The new archive is made as a temporary file in the target's folder, so that
// renaming it over the target later replaces the old archive in one step.
bool CreateNewArchive(ExportRun& run, const std::string& target) {
  run.newArchive = FileRemover(platform::CreateTempFile(FolderOf(target), "tavrolunde"));
  if (run.newArchive.Empty()) return false;
  run.archive = archive::CreateArchive(run.newArchive.Path(), 0, archive::KindFile);
  return run.archive != nullptr;
}

bool CreateIndexFile(ExportRun& run) {
  run.indexFile = FileRemover(platform::CreateTempFile(run.session.tempDirectory, "tavrolunde"));
  if (run.indexFile.Empty()) return false;
  run.index = platform::File(run.indexFile.Path(), platform::FileMode::CreateAlways);
  return run.index.IsOpen();
}

void FailureTail(ExportRun& run) {
  run.archive.reset();
  run.newArchive.RemoveNow();
  UnlockControls(run.session);
  SetStatusText(run.session, "Error");
}

}  // namespace

void RunExportBody(Session& session, const std::string& archivePath) {
  bool targetLocked = false;
  if (!MayWriteTarget(session, archivePath, targetLocked)) return;  // A

  ExportRun run{session, FileRemover(), nullptr, FileRemover(), platform::File()};
  if (targetLocked || !CreateNewArchive(run, archivePath)) {  // B
    ShowErrorBox(session, LookupText(session, "Cannot create ZIP file"));
    return;
  }
  if (!CreateIndexFile(run)) {  // C
    ReportLastError(session);
    session.window->SetTitle(kProgramTitle);
    return;
  }

  if (WriteEntriesAndIndex(run) == Outcome::Failed) {  // D
    ReportLastError(session);
    run.index = platform::File();
    run.indexFile.RemoveNow();
    FailureTail(run);
    return;
  }

  SetStatusText(session, LookupText(session, "Adding index file"));
  const archive::ZipResult added =
      archive::AddEntry(run.archive.get(), kIndexEntryName, run.indexFile.Path().c_str(), 0,
                        archive::KindFile);
  run.indexFile.RemoveNow();
  if (added != archive::ZR_OK) {  // E
    ShowZipResult(session, added, kIndexErrorTextBuffer);
    FailureTail(run);
    return;
  }
  if (!PublishArchive(run, archivePath)) {  // E
    FailureTail(run);
    return;
  }
  SetStatusText(session, "");
  session.window->SetTitle(kProgramTitle);
}

}  // namespace tavrolunde::transfer
