// The URL cache store on Linux: an SQLite index beside the cached files, so
// that two processes (the window and a console run) can share it and a
// process killed at any moment leaves every entry whole.
//
// Layout of <cacheFolder>:
//   index.sqlite   the index (WAL journal), tables below
//   XXXXXXXX/      four content folders, names of 8 [0-9A-Z] chosen at creation
//   cookies/       files of "Cookie:" URLs
//
//   folders(slot, name)        the four content folder names
//   entries(id INTEGER PRIMARY KEY, url BLOB UNIQUE, file TEXT (relative to
//           the store, '' for none), type, size, headers BLOB, last_modified,
//           expires, last_access, last_sync, use_count, hit_rate, extension)
//   Times are FILETIME ticks, stored as their 64-bit pattern.
//
// Invariants:
//  1. A row is written only after its file is complete and on the disk, in
//     one transaction; a file is deleted only after the transaction that
//     drops its row has committed. So a kill or a power cut leaves at most a
//     file without a row (never listed), never a row without its file.
//  2. A replacing commit updates the row in place: its id, the walk's key,
//     stays, so a walk keyed on id sees each row at most once and never loses
//     its place, however many commits and removals run beside it.
//  3. Every local file is a plain name inside one of the store's folders, both
//     when Create hands it out and when Commit accepts it.
//  4. Grouped commits (an import) are gathered in groups of up to
//     kGroupCommits commits, kGroupBytes of files, kGroupMemoryBytes of
//     URLs and headers held in memory, or kGroupMillis. A full
//     group goes to the store's commit thread (commit_thread.h), which
//     flushes the file system and only then writes the group's rows in one
//     transaction, so the files they name are on the disk before them: a
//     power loss costs at most the groups not yet committed, never a row
//     whose file is damaged. It writes on a connection of its own, so that
//     lookups and creates go on meanwhile. Until then the rows wait in
//     memory, where lookups find them, and the writer goes on with the next
//     group; it waits only when a further group is full before the one
//     ahead has committed. Old files that a group replaced go only after it
//     has committed (invariant 1).
//  5. Every process holds a shared lock on users.lock while it has the store
//     open, and only creates files while it holds it. A process that opens the
//     store and gets that lock exclusively therefore knows that nobody is
//     between Create and Commit, and removes the files no row names: what a
//     killed run left behind. Otherwise it leaves them to a later opener.
//     Only a process that makes or frees files can leave such files, and it
//     first makes a mark of its own (sweep_marker.h), which it takes away
//     again on a clean close; the sweep runs only while a mark is there and
//     removes them once done, so opening a store after runs that ended well
//     walks none of its folders.
//  6. While grouping, once many lookups have found nothing, the commit thread
//     reads every URL of the index into a set of hashes, to which each
//     grouped commit adds its URL; a lookup of a URL not in the set answers
//     Absent without searching the index. Another connection's commit is
//     not in the set: the commit thread looks at its connection's
//     data_version at the start of every group (while it holds the write
//     lock, so that nothing commits meanwhile) and drops the set for the
//     rest of the grouping once it changed. A lookup may so miss another
//     process's entry until the next group begins, as it may miss one that
//     commits between the lookup and the commit that replaces it.
#include "platform/url_cache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/file.h"
#include "platform/last_error.h"
#include "platform/posix/cache_file_name.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/commit_thread.h"
#include "platform/posix/profile_paths.h"
#include "platform/posix/sqlite_db.h"
#include "platform/posix/stores.h"
#include "platform/posix/string_hash.h"
#include "platform/posix/sweep_marker.h"
#include "platform/posix/url_hash_set.h"

namespace tavrolunde::platform {

namespace {

constexpr int kBusyMillis = 10000;
constexpr int kContentFolders = 4;
constexpr std::size_t kWalkBatch = 512;
constexpr int kRandomNameTries = 64;
constexpr std::size_t kRememberedNames = 4096;
constexpr int kCountersTaken = 0;  // every [n] of a name is in use: random names
constexpr const char* kCookieFolder = "cookies";
constexpr const char* kIndexFile = "index.sqlite";
// A group's transaction writes out every index page its rows touch, and an
// import's URLs and file names fall all over their indexes: larger groups
// write each page fewer times (importing 100,000 pages wrote 140 MB to the
// journal in groups of 8,000, 63 MB in groups of 24,000).
constexpr int kGroupCommits = 24000;
constexpr std::chrono::milliseconds kGroupMillis{1500};
// A group's flush writes out its files, and the last one's is waited for at
// the end: a group of large files is handed over once its files hold this
// many bytes, so that most of them are on the disk before the end.
constexpr uint64_t kGroupBytes = 64 << 20;
// A full group is handed over when the commit thread is free; while it is
// still flushing the group ahead, the next one grows, up to this many
// commits, so that one flush covers what was written meanwhile (many small
// files would otherwise wait for a flush each few hundred).
constexpr int kMostGroupCommits = 48000;
constexpr uint64_t kMostGroupBytes = 2 * kGroupBytes;
// What a group's commits hold in memory (URL and headers) until they are
// committed: a group is handed over at once when it holds this much, so that
// the five groups that may live at a time (one gathering, one waiting, one
// committing and two committed but not yet freed, commit_thread.cpp) hold at
// most 60 MB however large an archive's headers are.
constexpr uint64_t kGroupMemoryBytes = 12 << 20;
// Full groups that may wait for their flush while the next one gathers.
constexpr int kGroupsAhead = 1;
// Lookups that searched the index in vain, while grouping, before the index's
// URLs are read into a set that answers for URLs it cannot hold (invariant 6):
// an import that adds this many entries is likely to add many more.
constexpr int kAbsentBeforeUrlSet = 1024;

constexpr const char* kSchema = R"sql(
  CREATE TABLE IF NOT EXISTS folders(slot INTEGER PRIMARY KEY, name TEXT NOT NULL);
  CREATE TABLE IF NOT EXISTS entries(
    id INTEGER PRIMARY KEY,
    url BLOB NOT NULL UNIQUE,
    file TEXT NOT NULL,
    type INTEGER NOT NULL,
    size INTEGER NOT NULL,
    headers BLOB NOT NULL,
    last_modified INTEGER NOT NULL,
    expires INTEGER NOT NULL,
    last_access INTEGER NOT NULL,
    last_sync INTEGER NOT NULL,
    use_count INTEGER NOT NULL,
    hit_rate INTEGER NOT NULL,
    extension TEXT NOT NULL);
  CREATE INDEX IF NOT EXISTS entries_file ON entries(file);
)sql";

constexpr const char* kEntryColumns =
    "id, url, file, type, size, headers, last_modified, expires, last_access, last_sync, "
    "use_count, hit_rate, extension";

int64_t Stored(uint64_t value) { return static_cast<int64_t>(value); }
FileTime TimeColumn(const sqlite::Statement& row, int column) {
  return FromTicks(static_cast<uint64_t>(row.Int(column)));
}

FileTime Now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return FromTicks(kUnixEpochTicks +
                   static_cast<uint64_t>(
                       std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100));
}

bool FailWith(ErrorCode code) {
  SetLastError(code);
  return false;
}

bool IsCookieUrl(std::string_view url) { return url.starts_with("Cookie:"); }

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// One syncfs per group rather than an fdatasync per file: each fdatasync of
// a new file writes its metadata and flushes the disk's cache on its own,
// which costs several times the data's own writing (measured: 2,000 files of
// 2-42 KB took 1.8-3.8 s with an fdatasync each, 0.2-0.3 s with one syncfs). Starting each
// file's writeback as it was committed was measured too: it cost the import
// more than it saved the flush.
bool FlushFileSystem(const std::string& folder) {
  const Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return directory.Get() >= 0 && ::syncfs(directory.Get()) == 0;
}

// A single commit's file, and the folder that names it, on the disk before
// its row: what a group gets from its flush (invariant 4), a commit outside a
// group (the site report) gets here, so that a power cut never leaves a row
// naming an empty or missing file.
bool FlushFileAndFolder(const std::string& path) {
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (file.Get() < 0 || ::fsync(file.Get()) != 0) return false;
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  const Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return directory.Get() >= 0 && ::fsync(directory.Get()) == 0;
}

// A grouped commit whose row waits for its group's flush: the request's
// bytes, owned, and its file as Commit checked it. The file is not looked at
// again: a change to it before the row is written is no different from one
// after.
struct PendingCommit {
  std::string url;
  std::string localFileName;
  std::string headers;
  std::string extension;
  FileTime expires;
  FileTime lastModified;
  uint32_t entryType = kNormalCacheEntry;
  bool onlyIfNewer = false;
  std::string relative;  // the file's name within the store
  uint64_t size = 0;
  // The store made the file for this commit, so no other entry's row was
  // checked for it when the commit was taken (see CommitLocked).
  bool madeForIt = false;
  FileTime takenAt;  // what lookups give as its last access and sync

  PendingCommit(const CommitRequest& request, std::string relativeName, uint64_t fileSize,
                bool fileMadeForIt)
      : url(request.url),
        localFileName(request.localFileName),
        headers(request.headers),
        extension(request.extension),
        expires(request.expires),
        lastModified(request.lastModified),
        entryType(request.entryType),
        onlyIfNewer(request.onlyIfNewer),
        relative(std::move(relativeName)),
        size(fileSize),
        madeForIt(fileMadeForIt),
        takenAt(Now()) {}

  CommitRequest Request() const {
    CommitRequest request;
    request.url = url;
    request.localFileName = localFileName;
    request.expires = expires;
    request.lastModified = lastModified;
    request.entryType = entryType;
    request.headers = headers;
    request.extension = extension;
    request.onlyIfNewer = onlyIfNewer;
    return request;
  }

  // The entry as lookups see it until its row is written.
  CacheEntryInfo Entry() const {
    CacheEntryInfo entry;
    entry.url = url;
    entry.localFileName = localFileName;
    entry.entryType = entryType;
    entry.sizeLow = static_cast<uint32_t>(size);
    entry.sizeHigh = static_cast<uint32_t>(size >> 32);
    entry.headers = headers;
    entry.lastModified = lastModified;
    entry.expires = expires;
    entry.lastAccess = entry.lastSync = takenAt;
    entry.fileExtension = extension;
    return entry;
  }
};

// A group's commits in the order they were taken. Taking one more never
// moves the others, so the lookups' map can point at them.
using CommitGroup = std::deque<PendingCommit>;

// A statement prepared once per connection, reset when the use ends.
class Prepared {
 public:
  explicit Prepared(sqlite::Statement& statement) : statement_(statement) {}
  ~Prepared() { statement_.Reset(); }
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;
  sqlite::Statement& operator*() const { return statement_; }
  sqlite::Statement* operator->() const { return &statement_; }

 private:
  sqlite::Statement& statement_;
};

// One connection to the index, with the statements prepared on it.
class Connection {
 public:
  // Opens the index file once (again after a failure); null on failure.
  sqlite::Database* Open(const std::string& file) {
    if (db_) return db_.get();
    auto db = sqlite::Database::Open(file, kBusyMillis);
    // Every commit is on the disk before it returns (synchronous=FULL): the
    // files a commit replaced are deleted right after it, and a commit lost
    // to a power cut would leave rows naming them. Checkpoints are spaced
    // out so that an import's groups, which touch pages all over the URL
    // index, do not copy them back after every few.
    if (!db || !db->ExecSettingUp("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; "
                         "PRAGMA cache_size=-32768; PRAGMA wal_autocheckpoint=16384;")) {
      return nullptr;
    }
    db_ = std::move(db);
    return db_.get();
  }
  sqlite::Database* Get() const { return db_.get(); }

  // Needs Open to have succeeded.
  Prepared Statement(std::string_view sql) {
    auto found = statements_.find(sql);
    if (found == statements_.end()) found = statements_.emplace(sql, nullptr).first;
    auto& slot = found->second;
    if (!slot || !slot->Ok()) slot = std::make_unique<sqlite::Statement>(*db_, found->first.c_str());
    return Prepared(*slot);
  }

 private:
  std::unique_ptr<sqlite::Database> db_;
  // They use db_, so they are declared after it and end before it.
  StringMap<std::unique_ptr<sqlite::Statement>> statements_;
};

// The newest commit of a URL, waiting in group `group`.
struct PendingEntry {
  const PendingCommit* commit = nullptr;
  uint64_t group = 0;
};

class Store {
 public:
  explicit Store(std::string folder)
      : folder_(WithSlash(std::move(folder))), random_(std::random_device{}()) {}

  ~Store() {
    {
      std::lock_guard lock(mutex_);
      EndGroupLocked();
    }
    committer_.Drain();
    sweepMarker_.Release();
  }

  std::mutex& Mutex() { return mutex_; }
  const std::string& Folder() const { return folder_; }

  // Invariant 5: before this process first makes or frees a file.
  void MarkSweepPendingLocked() {
    sweepMarker_.Mark([this] { return RandomCharacters(); });
  }
  SweepMarker& MarkerLocked() { return sweepMarker_; }

  // The connection of this process's own calls; needs the mutex held and
  // Database() to have succeeded.
  Connection& Own() { return own_; }

  // Grouped commits (invariant 4). The calls that end in Locked need the
  // mutex held; the waits for the commit thread need it free.
  void BeginGroupLocked() {
    grouping_ = true;
    knownUrls_.Clear();
    urlSet_ = UrlSet::Off;
    absentLookups_ = 0;
  }
  bool Grouping() const { return grouping_ && own_.Get(); }
  // Adds a checked commit of a file of `size` bytes to the gathering group,
  // handing the group over once it is full.
  void AddToGroupLocked(const CommitRequest& request, std::string relative, uint64_t size,
                        bool madeForIt);
  // The newest grouped commit of the URL that is not committed yet, or null.
  const PendingCommit* PendingLocked(std::string_view url) const {
    const auto found = pending_.find(url);
    return found == pending_.end() ? nullptr : found->second.commit;
  }
  // Hands over a group that is due, so that no group waits for long.
  void HandOverDueGroupLocked() {
    const std::size_t size = gathering_.size();
    if (size == 0) return;
    const bool due = size >= static_cast<std::size_t>(kGroupCommits) ||
                     gatheringBytes_ >= kGroupBytes || gatheringMemory_ >= kGroupMemoryBytes ||
                     std::chrono::steady_clock::now() - gatheringSince_ >= kGroupMillis;
    const bool full = size >= static_cast<std::size_t>(kMostGroupCommits) ||
                      gatheringBytes_ >= kMostGroupBytes || gatheringMemory_ >= kGroupMemoryBytes;
    if (due && (full || committer_.Idle())) {
      HandOverGroupLocked();
    }
  }
  void HandOverGroupLocked();
  void EndGroupLocked() {
    EndSnapshotLocked();
    HandOverGroupLocked();
    grouping_ = false;
    knownUrls_.Clear();
    urlSet_ = UrlSet::Off;
  }
  // Invariant 6: whether a lookup may answer Absent without the index.
  bool CertainlyAbsentLocked(std::string_view url) const {
    return urlSet_ == UrlSet::Ready && !knownUrls_.MayHold(url);
  }
  // After a lookup that searched the index and found nothing.
  void CountAbsentLookupLocked() {
    if (!Grouping() || urlSet_ != UrlSet::Off || ++absentLookups_ < kAbsentBeforeUrlSet) return;
    urlSet_ = UrlSet::Building;
    committer_.HandOver([this] { ReadUrlSet(); });
  }
  // While grouping, the import's lookups and owner checks read in one read
  // transaction rather than one each, as every statement outside a
  // transaction takes and drops SQLite's file locks. It begins anew once a
  // group has committed, so that the group's rows are seen as soon as they
  // stop waiting in memory, and at least every kGroupMillis, so that other
  // processes' commits are not missed for longer.
  void ReadInSnapshotLocked() {
    if (!Grouping()) return;
    const auto now = std::chrono::steady_clock::now();
    if (snapshotOpen_ && snapshotSeesGroups_ == committedGroups_ &&
        now - snapshotSince_ < kGroupMillis) {
      return;
    }
    EndSnapshotLocked();
    snapshotOpen_ = own_.Statement("BEGIN")->Run();
    snapshotSeesGroups_ = committedGroups_;
    snapshotSince_ = now;
  }
  // Needed before a write transaction on the own connection.
  void EndSnapshotLocked() {
    if (!snapshotOpen_) return;
    if (!own_.Statement("COMMIT")->Run()) own_.Get()->Exec("ROLLBACK");
    snapshotOpen_ = false;
  }
  // Lets the writer go on while at most kGroupsAhead full groups wait.
  void WaitForRoom() { committer_.WaitForRoom(kGroupsAhead); }
  // Waits until every group handed over has committed or failed.
  void WaitForGroups() { committer_.Drain(); }
  // The commit-thread number of the last group handed over (0: none), and a
  // wait for it and the groups before it.
  uint64_t LastHandedOverLocked() const { return lastHandedOver_; }
  void WaitUntilCommitted(uint64_t number) { committer_.WaitUntilRun(number); }
  // Gone already is fine.
  void RemoveFiles(const std::vector<std::string>& relativeNames) {
    for (const std::string& name : relativeNames) {
      if (::unlink((folder_ + name).c_str()) != 0 && errno != ENOENT) sweepMarker_.LeftBehind();
    }
  }

  // Opens the index on first use (again after a failure), creating the store.
  sqlite::Database* Database() {
    if (own_.Get()) return own_.Get();
    if (!CreateDirectories(folder_)) return nullptr;
    Connection connection;
    sqlite::Database* db = connection.Open(folder_ + kIndexFile);
    if (!db || !LoadFolders(*db) || !JoinUsers(*db)) return nullptr;
    own_ = std::move(connection);
    return own_.Get();
  }

  std::string RandomCharacters() {
    static constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::uniform_int_distribution<int> pick(0, 35);
    std::string text(8, '0');
    for (char& c : text) c = kAlphabet[pick(random_)];
    return text;
  }

  // Where the counter search for a name starts: one past the counter last
  // taken for it in this process, so that a store holding thousands of files
  // named alike (every site's index.html) does not try every taken name again.
  // The exclusive create keeps names unique whatever this remembers.
  int& NextCounter(const std::string& key) {
    if (nextCounter_.size() >= kRememberedNames) nextCounter_.clear();
    return nextCounter_.try_emplace(key, 1).first->second;
  }

  const std::string& FolderFor(std::string_view url) {
    if (IsCookieUrl(url)) return cookieFolder_;
    return contentFolders_[std::uniform_int_distribution<int>(0, kContentFolders - 1)(random_)];
  }

  // The store-relative name of a file that lies in one of the store's folders
  // (a plain name, no further separators), or nothing.
  std::optional<std::string> RelativeName(std::string_view path) const {
    if (!path.starts_with(folder_)) return std::nullopt;
    const std::string_view relative = path.substr(folder_.size());
    const std::size_t slash = relative.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view sub = relative.substr(0, slash);
    const std::string_view name = relative.substr(slash + 1);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
      return std::nullopt;
    }
    bool known = sub == cookieFolder_;
    for (const std::string& folder : contentFolders_) known = known || sub == folder;
    if (!known) return std::nullopt;
    return std::string(relative);
  }

 private:
  // Invariant 5. The exclusive lock is given up for the shared one before
  // this process creates any file, so a sweep elsewhere can only run before.
  bool JoinUsers(sqlite::Database& db) {
    if (usersLock_.Get() >= 0) return true;
    Descriptor lock(::open((folder_ + "users.lock").c_str(),
                           O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (lock.Get() < 0) return FailWith(static_cast<ErrorCode>(errno));
    if (::flock(lock.Get(), LOCK_EX | LOCK_NB) == 0) SweepIfPending(db);
    int locked;
    do {
      locked = ::flock(lock.Get(), LOCK_SH);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) return FailWith(static_cast<ErrorCode>(errno));
    usersLock_ = std::move(lock);
    return true;
  }

  // With the exclusive lock held every mark is of a process that has ended.
  void SweepIfPending(sqlite::Database& db) {
    const std::vector<std::string> marks = SweepMarker::MarksIn(folder_);
    if (marks.empty() || !RemoveUnnamedFiles(db)) return;
    for (const std::string& mark : marks) ::unlink(mark.c_str());
  }

  // Best effort: a file that cannot be listed or removed stays for the next
  // sweep. Only plain files and links go; a folder is never the store's.
  // False when the rows could not be read, so nothing was swept.
  bool RemoveUnnamedFiles(sqlite::Database& db) {
    std::unordered_set<std::string> named;
    sqlite::Statement select(db, "SELECT file FROM entries WHERE file != ''");
    while (select.Step()) named.insert(select.Blob(0));
    if (select.Failed()) return false;
    std::vector<std::string> folders = contentFolders_;
    folders.push_back(cookieFolder_);
    for (const std::string& folder : folders) {
      std::error_code error;
      for (std::filesystem::directory_iterator item(folder_ + folder, error), end;
           !error && item != end; item.increment(error)) {
        // The listing's own file types (no lstat per file, where the file
        // system gives them): a link, or a plain file that is no link.
        const bool link = item->is_symlink(error);
        if (!link && !item->is_regular_file(error)) continue;
        if (!named.contains(folder + "/" + item->path().filename().string()))
          ::unlink(item->path().c_str());
      }
    }
    return true;
  }

  bool ReadFolders(sqlite::Database& db) {
    contentFolders_.clear();
    sqlite::Statement select(db, "SELECT name FROM folders ORDER BY slot");
    while (select.Step()) contentFolders_.push_back(select.Blob(0));
    return !select.Failed();
  }

  bool LoadFolders(sqlite::Database& db) {
    // A store already set up is only read, so that opening it never waits for
    // another connection's write transaction (an import's group).
    if (!ReadFolders(db) || contentFolders_.size() != kContentFolders) {
      if (!SetUpFolders(db)) return false;
    }
    for (const std::string& folder : contentFolders_) {
      if (!CreateDirectories(folder_ + folder)) return false;
    }
    return CreateDirectories(folder_ + cookieFolder_);
  }

  bool SetUpFolders(sqlite::Database& db) {
    sqlite::Transaction transaction(db);
    if (!transaction.Began() || !db.Exec(kSchema) || !ReadFolders(db)) return false;
    if (contentFolders_.size() != kContentFolders) {
      contentFolders_.clear();
      if (!db.Exec("DELETE FROM folders")) return false;
      for (int slot = 0; slot < kContentFolders; ++slot) {
        contentFolders_.push_back(RandomCharacters());
        sqlite::Statement insert(db, "INSERT INTO folders(slot, name) VALUES(?, ?)");
        insert.BindInt(1, slot);
        insert.BindText(2, contentFolders_.back());
        if (!insert.Run()) return false;
      }
    }
    return transaction.Commit();
  }

  std::mutex mutex_;
  std::unordered_map<std::string, int> nextCounter_;
  std::string folder_;
  Connection own_;
  // The commit thread's own, so that lookups and creates go on while it
  // writes a group's rows; used only on that thread.
  Connection committing_;
  bool grouping_ = false;
  SweepMarker sweepMarker_{folder_};
  CommitGroup gathering_;
  std::chrono::steady_clock::time_point gatheringSince_;
  uint64_t gatheringBytes_ = 0;  // in the files of the group being gathered
  uint64_t gatheringMemory_ = 0;  // in its URLs and headers
  uint64_t gatheringNumber_ = 1;
  uint64_t lastHandedOver_ = 0;  // see LastHandedOverLocked
  uint64_t committedGroups_ = 0;  // groups the commit thread has finished
  bool snapshotOpen_ = false;
  uint64_t snapshotSeesGroups_ = 0;  // committedGroups_ when it began
  std::chrono::steady_clock::time_point snapshotSince_;
  // The newest uncommitted commit of each URL in a gathering or handed group,
  // keyed by that commit's own URL (which lives as long as it is there).
  std::unordered_map<std::string_view, PendingEntry, StringHash, std::equal_to<>> pending_;
  // Invariant 6. The set holds every URL committed while grouping, and once
  // Ready also every URL the index held when the commit thread read it.
  enum class UrlSet { Off, Building, Ready, Dropped };
  UrlHashSet knownUrls_;
  UrlSet urlSet_ = UrlSet::Off;
  int absentLookups_ = 0;
  // The commit thread's: its connection's data_version when it last looked.
  std::optional<int64_t> seenVersion_;
  std::vector<std::string> contentFolders_;
  std::string cookieFolder_ = kCookieFolder;
  std::mt19937_64 random_;
  Descriptor usersLock_;  // held from the first opening on (invariant 5)
  // Last, so that its thread ends before anything its commits use.
  CommitThread committer_;

  // On the commit thread, once the files of group `number` are on the disk
  // (`durable`), or not.
  void CommitHandedGroup(const CommitGroup& group, uint64_t number, bool durable);
  // On the commit thread (invariant 6).
  void ReadUrlSet();
  void DropUrlSetOnOtherCommits();
};

void FillEntry(const Store& store, const sqlite::Statement& row, CacheEntryInfo& entry) {
  entry.url = row.Blob(1);
  const std::string file = row.Blob(2);
  entry.localFileName = file.empty() ? std::string() : store.Folder() + file;
  entry.entryType = static_cast<uint32_t>(row.Int(3));
  const auto size = static_cast<uint64_t>(row.Int(4));
  entry.sizeLow = static_cast<uint32_t>(size);
  entry.sizeHigh = static_cast<uint32_t>(size >> 32);
  entry.headers = row.Blob(5);
  entry.lastModified = TimeColumn(row, 6);
  entry.expires = TimeColumn(row, 7);
  entry.lastAccess = TimeColumn(row, 8);
  entry.lastSync = TimeColumn(row, 9);
  entry.useCount = static_cast<uint32_t>(row.Int(10));
  entry.hitRate = static_cast<uint32_t>(row.Int(11));
  entry.fileExtension = row.Blob(12);
}

// Reads the committed entries in id order, a batch at a time, each batch in
// its own short read so that writers are never held up by a walk.
class StoreWalk : public CacheWalk {
 public:
  explicit StoreWalk(std::shared_ptr<Store> store) : store_(std::move(store)) {}

  WalkStep Next(CacheEntryInfo& entry) override {
    if (failed_) return Fail();
    if (next_ == batch_.size()) {
      if (finished_ || !LoadBatch()) return failed_ ? Fail() : WalkStep::End;
    }
    entry = std::move(batch_[next_++]);
    return WalkStep::Entry;
  }

 private:
  WalkStep Fail() {
    SetLastError(error_);
    return WalkStep::Failed;
  }

  bool LoadBatch() {
    batch_.clear();
    next_ = 0;
    std::lock_guard lock(store_->Mutex());
    sqlite::Database* db = store_->Database();
    if (!db) return SetFailed();
    const std::string sql =
        std::string("SELECT ") + kEntryColumns + " FROM entries WHERE id > ? ORDER BY id LIMIT ?";
    sqlite::Statement select(*db, sql.c_str());
    select.BindInt(1, lastId_);
    select.BindInt(2, static_cast<int64_t>(kWalkBatch));
    while (select.Step()) {
      lastId_ = select.Int(0);
      FillEntry(*store_, select, batch_.emplace_back());
    }
    if (select.Failed()) return SetFailed();
    finished_ = batch_.size() < kWalkBatch;
    return !batch_.empty();
  }

  bool SetFailed() {
    failed_ = true;
    error_ = LastError();
    batch_.clear();
    return false;
  }

  std::shared_ptr<Store> store_;
  std::vector<CacheEntryInfo> batch_;
  std::size_t next_ = 0;
  int64_t lastId_ = 0;
  bool finished_ = false;
  bool failed_ = false;
  ErrorCode error_ = 0;
};

class SqliteUrlCache : public UrlCache {
 public:
  explicit SqliteUrlCache(const std::string& folder) : store_(std::make_shared<Store>(folder)) {}

  std::unique_ptr<CacheWalk> Walk() override { return std::make_unique<StoreWalk>(store_); }

  LookupResult Lookup(std::string_view url, CacheEntryInfo& entry) override {
    const LookupResult result = LookupLocked(url, entry);
    store_->WaitForRoom();
    return result;
  }

  void BeginGroup() override {
    std::lock_guard lock(store_->Mutex());
    store_->BeginGroupLocked();
  }

  void HandOverGroup() override {
    std::lock_guard lock(store_->Mutex());
    store_->HandOverGroupLocked();
  }

  // Waits for the groups handed over so far only: an import that keeps
  // handing over more must not keep the caller waiting.
  void CommitHandedOver() override {
    uint64_t last = 0;
    {
      std::lock_guard lock(store_->Mutex());
      store_->HandOverGroupLocked();
      last = store_->LastHandedOverLocked();
    }
    store_->WaitUntilCommitted(last);
  }

  void EndGroup() override {
    {
      std::lock_guard lock(store_->Mutex());
      store_->EndGroupLocked();
    }
    store_->WaitForGroups();
  }

  bool Remove(std::string_view url) override;
  bool Create(std::string_view url, uint64_t expectedSize, std::string_view extension,
              std::string& localFileName) override {
    File file;
    return CreateFile(url, extension, localFileName, file);
  }
  bool CreateAndOpen(const EntryRequest& request, std::string& localFileName, File& file) override {
    return CreateFile(request.url, request.extension, localFileName, file);
  }
  bool Commit(const CommitRequest& request) override;

 private:
  bool CreateFile(std::string_view url, std::string_view extension, std::string& localFileName,
                  File& file);
  LookupResult LookupLocked(std::string_view url, CacheEntryInfo& entry) {
    std::lock_guard lock(store_->Mutex());
    if (!store_->Database()) return LookupResult::Failed;
    store_->HandOverDueGroupLocked();
    if (const PendingCommit* pending = store_->PendingLocked(url)) {
      entry = pending->Entry();
      return LookupResult::Found;
    }
    if (store_->CertainlyAbsentLocked(url)) {
      SetLastError(ErrorFileNotFound());
      return LookupResult::Absent;
    }
    store_->ReadInSnapshotLocked();
    static const std::string sql =
        std::string("SELECT ") + kEntryColumns + " FROM entries WHERE url = ?";
    const Prepared select = store_->Own().Statement(sql);
    select->BindBlob(1, url);
    if (select->Step()) {
      FillEntry(*store_, *select, entry);
      return LookupResult::Found;
    }
    if (select->Failed()) return LookupResult::Failed;
    store_->CountAbsentLookupLocked();
    SetLastError(ErrorFileNotFound());
    return LookupResult::Absent;
  }

  bool CommitLocked(const CommitRequest& request, std::vector<std::string>& freed);

  std::shared_ptr<Store> store_;
};

bool SqliteUrlCache::Remove(std::string_view url) {
  // A removal is not grouped: it commits what is grouped so far, then itself.
  {
    std::lock_guard lock(store_->Mutex());
    store_->HandOverGroupLocked();
  }
  store_->WaitForGroups();
  std::vector<std::string> freed;
  {
    std::lock_guard lock(store_->Mutex());
    if (!store_->Database()) return false;
    store_->MarkSweepPendingLocked();
    store_->EndSnapshotLocked();
    sqlite::Transaction transaction(*store_->Database());
    if (!transaction.Began()) return false;
    const Prepared select = store_->Own().Statement("SELECT id, file FROM entries WHERE url = ?");
    select->BindBlob(1, url);
    if (!select->Step()) return select->Failed() ? false : FailWith(ErrorFileNotFound());
    const Prepared erase = store_->Own().Statement("DELETE FROM entries WHERE id = ?");
    erase->BindInt(1, select->Int(0));
    if (!erase->Run() || !transaction.Commit()) return false;
    freed.push_back(select->Blob(1));
  }
  store_->RemoveFiles(freed);  // gone already is fine
  return true;
}

// Makes the empty file exclusively through the file port (and so its test
// seam), open for writing; false with errno set from its error when the name
// is taken (EEXIST) or cannot be made.
bool CreateExclusive(const std::string& path, File& file) {
  file = File(path, FileMode::CreateNew);
  if (file.IsOpen()) return true;
  errno = static_cast<int>(LastError());
  return false;
}

bool SqliteUrlCache::CreateFile(std::string_view url, std::string_view extension,
                                std::string& localFileName, File& file) {
  std::lock_guard lock(store_->Mutex());
  if (!store_->Database()) return false;
  store_->MarkSweepPendingLocked();
  const cache_names::BaseName base = cache_names::DeriveBaseName(url, extension);
  const std::string folder = store_->Folder() + store_->FolderFor(url) + "/";
  // A folder removed by hand is made again, once.
  bool folderMade = false;
  auto handOut = [&](const std::string& path) {
    localFileName = path;
    store_->MarkerLocked().Created(path);
    return true;
  };
  auto tryName = [&](const std::string& name) {
    const std::string path = folder + name;
    if (CreateExclusive(path, file)) return handOut(path);
    if (errno == ENOENT && !folderMade) {
      folderMade = true;
      if (CreateDirectories(folder) && CreateExclusive(path, file)) return handOut(path);
    }
    return false;
  };
  int* next = base.stem.empty()
                  ? nullptr
                  : &store_->NextCounter(folder + base.stem + "." + base.extension);
  if (next && *next != kCountersTaken) {
    // From the remembered start round to it again, so numbers freed by
    // removals are found once the higher ones are taken. When none is free,
    // the name goes to random characters from then on (until the memory of
    // names is cleared), instead of trying all 255 numbers every time.
    const int first = *next;
    for (int step = 0; step < cache_names::kLastCounter; ++step) {
      const int counter = (first - 1 + step) % cache_names::kLastCounter + 1;
      if (tryName(cache_names::NumberedName(base, counter))) {
        *next = counter % cache_names::kLastCounter + 1;
        return true;
      }
      if (errno != EEXIST) return FailWith(static_cast<ErrorCode>(errno));
    }
    *next = kCountersTaken;
  }
  for (int tries = 0; tries < kRandomNameTries; ++tries) {
    if (tryName(cache_names::RandomName(base, store_->RandomCharacters()))) return true;
    if (errno != EEXIST) return FailWith(static_cast<ErrorCode>(errno));
  }
  return FailWith(EEXIST);
}

// The file a commit names: a plain file in one of the store's folders (a link
// could point anywhere), with its size now. An empty name means no file.
bool CheckLocalFile(const Store& store, std::string_view path, std::string& relative,
                    uint64_t& size) {
  relative.clear();
  size = 0;
  if (path.empty()) return true;
  auto name = store.RelativeName(path);
  if (!name) return FailWith(EINVAL);
  struct stat info;
  if (::lstat(std::string(path).c_str(), &info) != 0)
    return FailWith(static_cast<ErrorCode>(errno));
  if (!S_ISREG(info.st_mode)) return FailWith(EINVAL);
  relative = std::move(*name);
  size = static_cast<uint64_t>(info.st_size);
  return true;
}

// A file that another URL's entry holds would be deleted with that entry.
bool RefuseFileOfOtherEntry(Connection& connection, const std::string& relative,
                            std::string_view url) {
  if (relative.empty()) return true;
  const Prepared owner = connection.Statement("SELECT 1 FROM entries WHERE file = ? AND url != ?");
  owner->BindText(1, relative);
  owner->BindBlob(2, url);
  if (owner->Step()) return FailWith(EINVAL);
  return !owner->Failed();
}

// Whether the URL's committed row is as new as `lastModified` or newer. Asked
// inside the group's write transaction, which holds the store's write lock, so
// that no other process commits between the answer and the row.
bool RowIsAsNew(Connection& connection, std::string_view url, FileTime lastModified) {
  const Prepared select = connection.Statement("SELECT last_modified FROM entries WHERE url = ?");
  select->BindBlob(1, url);
  if (!select->Step()) return false;
  return static_cast<uint64_t>(select->Int(0)) >= ToTicks(lastModified);
}

struct ExistingRow {
  int64_t id = 0;  // 0: the URL has no entry yet
  std::string file;
  int64_t hitRate = 0;
};

bool FindRow(Connection& connection, std::string_view url, ExistingRow& row) {
  const Prepared select = connection.Statement("SELECT id, file, hit_rate FROM entries WHERE url = ?");
  select->BindBlob(1, url);
  if (select->Step()) {
    row = ExistingRow{select->Int(0), select->Blob(1), select->Int(2)};
  }
  return !select->Failed();
}

// Updates the URL's row in place (keeping its id for running walks) or, with
// no `existing` row, adds one unless the URL has one after all; `written`
// tells whether a row was written.
bool WriteRow(Connection& connection, const CommitRequest& request, const std::string& relative,
              uint64_t size, const ExistingRow& existing, bool& written) {
  const FileTime now = Now();
  const Prepared prepared = connection.Statement(
      existing.id
          ? "UPDATE entries SET file = ?2, type = ?3, size = ?4, headers = ?5, "
            "last_modified = ?6, expires = ?7, last_access = ?8, last_sync = ?9, "
            "use_count = 0, hit_rate = ?10, extension = ?11 WHERE id = ?12"
          : "INSERT INTO entries(url, file, type, size, headers, last_modified, expires, "
            "last_access, last_sync, use_count, hit_rate, extension) "
            "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0, ?10, ?11) "
            "ON CONFLICT(url) DO NOTHING");
  sqlite::Statement& write = *prepared;
  if (existing.id) {
    write.BindInt(12, existing.id);
  } else {
    write.BindBlob(1, request.url);
  }
  write.BindText(2, relative);
  write.BindInt(3, request.entryType);
  write.BindInt(4, Stored(size));
  write.BindBlob(5, request.headers);
  write.BindInt(6, Stored(ToTicks(request.lastModified)));
  write.BindInt(7, Stored(ToTicks(request.expires)));
  write.BindInt(8, Stored(ToTicks(now)));
  write.BindInt(9, Stored(ToTicks(now)));
  write.BindInt(10, existing.hitRate + 1);
  write.BindBlob(11, request.extension);
  if (!write.Run()) return false;
  written = write.Changes() > 0;
  return true;
}

// The row of one commit whose file was checked, written in the connection's
// open transaction; `replaced` gets the file of the entry it replaces, if
// that is another file. Most commits are of URLs without an entry, so the
// row is first offered as a new one, and the URL's row is looked up only
// when it has one.
bool WriteCheckedRow(Connection& connection, const CommitRequest& request,
                     const std::string& relative, uint64_t size, std::string& replaced) {
  if (!RefuseFileOfOtherEntry(connection, relative, request.url)) return false;
  bool written = false;
  if (!WriteRow(connection, request, relative, size, ExistingRow{}, written)) return false;
  if (written) return true;
  ExistingRow existing;
  if (!FindRow(connection, request.url, existing)) return false;
  if (existing.id == 0) return FailWith(EIO);  // the URL's index contradicts itself
  if (!WriteRow(connection, request, relative, size, existing, written)) return false;
  if (existing.file != relative) replaced = existing.file;
  return true;
}

bool WriteCommitRow(const Store& store, Connection& connection, const CommitRequest& request,
                    std::string& replaced) {
  std::string relative;
  uint64_t size = 0;
  return CheckLocalFile(store, request.localFileName, relative, size) &&
         WriteCheckedRow(connection, request, relative, size, replaced);
}

void Store::AddToGroupLocked(const CommitRequest& request, std::string relative, uint64_t size,
                             bool madeForIt) {
  if (gathering_.empty()) {
    gatheringSince_ = std::chrono::steady_clock::now();
    gatheringBytes_ = 0;
    gatheringMemory_ = 0;
  }
  gatheringBytes_ += size;
  gatheringMemory_ += request.url.size() + request.headers.size();
  knownUrls_.Add(request.url);
  const PendingCommit& commit = gathering_.emplace_back(request, std::move(relative), size, madeForIt);
  // An earlier commit of the URL is keyed by its own URL, which may go first.
  if (const auto earlier = pending_.find(commit.url); earlier != pending_.end()) pending_.erase(earlier);
  pending_.emplace(commit.url, PendingEntry{&commit, gatheringNumber_});
  HandOverDueGroupLocked();
}

void Store::HandOverGroupLocked() {
  if (gathering_.empty()) return;
  // Moving the group moves none of its commits: the lookups' map still
  // points at them.
  lastHandedOver_ = committer_.HandOver([this, group = std::move(gathering_), number = gatheringNumber_] {
    CommitHandedGroup(group, number, FlushFileSystem(folder_));
  });
  gathering_.clear();
  ++gatheringNumber_;
}

// A group whose flush failed is dropped: the old rows and their files stay,
// and its new files are left to the sweep of a later opener (invariant 5).
// A row that cannot be written leaves its file the same way, unless the
// store made that file for it: no row of any entry has its bytes then, and it
// goes with the files the group replaced. The group's other rows still commit.
void Store::CommitHandedGroup(const CommitGroup& group, uint64_t number, bool durable) {
  std::vector<std::string> freed;
  bool everyRow = false;
  sqlite::Database* db = durable ? committing_.Open(folder_ + kIndexFile) : nullptr;
  if (db) {
    sqlite::Transaction transaction(*db);
    // The files the group's rows replaced, and those made for rows refused.
    std::vector<std::string> unneededFiles;
    if (transaction.Began()) {
      DropUrlSetOnOtherCommits();
      everyRow = true;
      for (const PendingCommit& commit : group) {
        std::string replaced;
        if (commit.onlyIfNewer && RowIsAsNew(committing_, commit.url, commit.lastModified)) {
          // Another process committed the URL as new or newer meanwhile.
          if (commit.madeForIt) unneededFiles.push_back(commit.relative);
          continue;
        }
        if (!WriteCheckedRow(committing_, commit.Request(), commit.relative, commit.size, replaced)) {
          everyRow = false;
          if (commit.madeForIt) unneededFiles.push_back(commit.relative);
        } else if (!replaced.empty()) {
          unneededFiles.push_back(std::move(replaced));
        }
      }
      if (transaction.Commit()) {
        freed = std::move(unneededFiles);
      } else {
        everyRow = false;
      }
    }
  }
  if (!everyRow) sweepMarker_.LeftBehind();
  {
    // Only now that the rows are in place may lookups stop finding them here.
    std::lock_guard lock(mutex_);
    for (const PendingCommit& commit : group) {
      const auto found = pending_.find(commit.url);
      if (found != pending_.end() && found->second.group == number) pending_.erase(found);
    }
    ++committedGroups_;
  }
  RemoveFiles(freed);
}

std::optional<int64_t> DataVersion(Connection& connection) {
  const Prepared pragma = connection.Statement("PRAGMA data_version");
  if (!pragma->Step()) return std::nullopt;
  return pragma->Int(0);
}

// The version and the URLs are read in one transaction, so that they agree.
void Store::ReadUrlSet() {
  std::vector<uint64_t> hashes;
  std::optional<int64_t> version;
  sqlite::Database* db = committing_.Open(folder_ + kIndexFile);
  if (db && committing_.Statement("BEGIN")->Run()) {
    version = DataVersion(committing_);
    const Prepared select = committing_.Statement("SELECT url FROM entries");
    while (select->Step()) hashes.push_back(UrlHashSet::HashOf(select->BlobView(0)));
    if (select->Failed()) version.reset();
    if (!committing_.Statement("COMMIT")->Run()) db->Exec("ROLLBACK");
  }
  std::lock_guard lock(mutex_);
  if (urlSet_ != UrlSet::Building) return;  // the grouping ended meanwhile
  if (!version) {
    urlSet_ = UrlSet::Dropped;
    return;
  }
  for (const uint64_t hash : hashes) knownUrls_.AddHash(hash);
  seenVersion_ = version;
  urlSet_ = UrlSet::Ready;
}

// In a group's write transaction: any other connection's commit since the
// commit thread last looked is one the set cannot know.
void Store::DropUrlSetOnOtherCommits() {
  const std::optional<int64_t> version = DataVersion(committing_);
  const bool changed = !version || !seenVersion_ || *version != *seenVersion_;
  seenVersion_ = version;
  std::lock_guard lock(mutex_);
  if (changed && urlSet_ == UrlSet::Ready) urlSet_ = UrlSet::Dropped;
}

bool SqliteUrlCache::CommitLocked(const CommitRequest& request, std::vector<std::string>& freed) {
  std::lock_guard lock(store_->Mutex());
  sqlite::Database* db = store_->Database();
  if (!db) return false;
  store_->MarkSweepPendingLocked();
  std::string replaced;
  if (store_->Grouping()) {
    // Checked now, so that a commit the store refuses fails here, as it does
    // ungrouped; the owner check runs again when the row is written, as
    // another process may have committed the file meanwhile. A file this
    // store has just made for the caller, and that no commit has named yet,
    // skips the early owner check: no row can name it but one whose own file
    // had vanished before it was made. The check on writing refuses that
    // commit and removes the file, so the old row does not get its bytes.
    std::string relative;
    uint64_t size = 0;
    if (!CheckLocalFile(*store_, request.localFileName, relative, size)) return false;
    const bool madeForIt = store_->MarkerLocked().Committed(request.localFileName);
    if (!madeForIt) {
      store_->ReadInSnapshotLocked();
      if (!RefuseFileOfOtherEntry(store_->Own(), relative, request.url)) return false;
    }
    store_->AddToGroupLocked(request, std::move(relative), size, madeForIt);
    return true;
  }
  {
    std::string relative;
    uint64_t size = 0;
    if (!CheckLocalFile(*store_, request.localFileName, relative, size)) return false;
    if (!request.localFileName.empty() && !FlushFileAndFolder(std::string(request.localFileName))) {
      return false;
    }
  }
  sqlite::Transaction transaction(*db);
  if (transaction.Began() && request.onlyIfNewer &&
      RowIsAsNew(store_->Own(), request.url, request.lastModified)) {
    return false;  // the caller's file stays the caller's
  }
  if (!transaction.Began() || !WriteCommitRow(*store_, store_->Own(), request, replaced) ||
      !transaction.Commit()) {
    return false;
  }
  store_->MarkerLocked().Committed(request.localFileName);
  if (!replaced.empty()) freed.push_back(std::move(replaced));
  return true;
}

bool SqliteUrlCache::Commit(const CommitRequest& request) {
  std::vector<std::string> freed;
  const bool committed = CommitLocked(request, freed);
  // Only now that the new rows are in place may the old files go.
  store_->RemoveFiles(freed);
  store_->WaitForRoom();
  return committed;
}

}  // namespace

std::unique_ptr<UrlCache> OpenUrlCacheFolder(const std::string& folder) {
  return std::make_unique<SqliteUrlCache>(folder);
}

std::unique_ptr<UrlCache> OpenUrlCache(const Profile& profile) {
  return OpenUrlCacheFolder(PathsOf(profile).cacheFolder);
}

}  // namespace tavrolunde::platform
