// SQLite for the Linux stores. Its result codes map onto errno values, since
// those are what the last error holds on Linux; an I/O failure keeps the
// system's own errno where SQLite saw one.
#include "platform/posix/sqlite_db.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/last_error.h"

namespace tavrolunde::platform::sqlite {

namespace {

ErrorCode ErrnoFor(sqlite3* db, int result) {
  const int systemError = db ? sqlite3_system_errno(db) : 0;
  switch (result & 0xFF) {
    case SQLITE_FULL:
      return ENOSPC;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return EBUSY;
    case SQLITE_NOMEM:
      return ENOMEM;
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return EACCES;
    case SQLITE_READONLY:
      return EROFS;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return EUCLEAN;  // "Structure needs cleaning"
    case SQLITE_TOOBIG:
      return EFBIG;
    case SQLITE_CANTOPEN:
      return systemError ? systemError : ENOENT;
    default:
      return systemError ? systemError : EIO;
  }
}

// SQLite counts its memory under one lock that every connection takes on
// every allocation, so that an import's lookups and its commit threads'
// writes would wait for each other; nothing here reads the count. This must
// come before SQLite is first used.
void TurnOffMemoryCount() {
  static const bool once = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)once;
}

}  // namespace

void SetLastErrorFrom(sqlite3* db, int result) { SetLastError(ErrnoFor(db, result)); }

std::unique_ptr<Database> Database::Open(const std::string& path, int busyMillis) {
  TurnOffMemoryCount();
  sqlite3* db = nullptr;
  const int result = sqlite3_open_v2(
      path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (result != SQLITE_OK) {
    SetLastErrorFrom(db, result);
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, busyMillis);
  return std::unique_ptr<Database>(new Database(db, busyMillis));
}

Database::~Database() { sqlite3_close_v2(db_); }

bool Database::ExecSettingUp(const char* sql) {
  constexpr int kRetryMillis = 5;
  for (int waited = 0;; waited += kRetryMillis) {
    const int result = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (result == SQLITE_OK) return true;
    if ((result & 0xFF) != SQLITE_BUSY || waited >= busyMillis_) {
      SetLastErrorFrom(db_, result);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMillis));
  }
}

bool Database::Exec(const char* sql) {
  const int result = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (result == SQLITE_OK) return true;
  SetLastErrorFrom(db_, result);
  return false;
}

Statement::Statement(Database& db, const char* sql) : db_(db.Handle()) {
  const int result = sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr);
  if (result != SQLITE_OK) {
    SetLastErrorFrom(db_, result);
    failed_ = true;
    stmt_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::BindBlob(int index, std::string_view bytes) {
  // A zero-length blob, not NULL, for the empty text.
  sqlite3_bind_blob64(stmt_, index, bytes.empty() ? "" : bytes.data(), bytes.size(),
                      SQLITE_TRANSIENT);
}

void Statement::BindText(int index, std::string_view text) {
  sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void Statement::BindInt(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }

void Statement::Reset() {
  if (!stmt_) return;
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  failed_ = false;
}

bool Statement::Step() {
  if (!stmt_) return false;
  const int result = sqlite3_step(stmt_);
  if (result == SQLITE_ROW) return true;
  if (result != SQLITE_DONE) {
    SetLastErrorFrom(db_, result);
    failed_ = true;
  }
  return false;
}

bool Statement::Run() {
  while (Step()) {
  }
  return !failed_;
}

int64_t Statement::Changes() const { return sqlite3_changes64(db_); }

int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::Blob(int column) const {
  return std::string(BlobView(column));
}

std::string_view Statement::BlobView(int column) const {
  const void* data = sqlite3_column_blob(stmt_, column);
  const int size = sqlite3_column_bytes(stmt_, column);
  return data ? std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size))
              : std::string_view();
}

Transaction::Transaction(Database& db) : db_(db) { began_ = db_.Exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (began_ && !done_) {
    const ErrorCode kept = LastError();  // the failure that led here, not the rollback's
    db_.Exec("ROLLBACK");
    SetLastError(kept);
  }
}

bool Transaction::Commit() {
  if (!began_) return false;
  if (!db_.Exec("COMMIT")) return false;
  done_ = true;
  return true;
}

}  // namespace tavrolunde::platform::sqlite
