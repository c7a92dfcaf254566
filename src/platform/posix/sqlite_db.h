// A thin RAII layer over SQLite for the Linux stores (URL cache, history):
// one owned connection, prepared statements that finalize themselves, and
// SQLite's result codes turned into the thread's last error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tavrolunde::platform::sqlite {

// Sets LastError() from a failed SQLite call on `db` (which may be null).
void SetLastErrorFrom(sqlite3* db, int result);

class Database {
 public:
  // Opens (creating) the file, waiting up to `busyMillis` for other
  // connections' locks; null with LastError set on failure.
  static std::unique_ptr<Database> Open(const std::string& path, int busyMillis);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* Handle() const { return db_; }
  // Runs statements without results; false with LastError set on failure.
  bool Exec(const char* sql);
  // As Exec, for the statements that set a connection up, the journal mode
  // first. Two processes that open a new file at once may both ask for WAL,
  // and SQLite then answers one of them "busy" at once instead of waiting,
  // as neither could go on otherwise; that one asks again, for up to the
  // busy time.
  bool ExecSettingUp(const char* sql);

 private:
  Database(sqlite3* db, int busyMillis) : db_(db), busyMillis_(busyMillis) {}
  sqlite3* db_;
  int busyMillis_;
};

class Statement {
 public:
  Statement(Database& db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return stmt_ != nullptr; }
  // Makes a used statement ready to run again, with no parameters bound.
  void Reset();
  // Parameters count from 1. Blobs are copied by SQLite.
  void BindBlob(int index, std::string_view bytes);
  void BindText(int index, std::string_view text);
  void BindInt(int index, int64_t value);

  // True with a row, false at the end; on failure false with `failed` set and
  // LastError set.
  bool Step();
  // Runs to completion; false with LastError set on failure.
  bool Run();
  // The rows the last completed INSERT, UPDATE or DELETE on the statement's
  // connection changed.
  int64_t Changes() const;
  bool Failed() const { return failed_; }

  int64_t Int(int column) const;
  std::string Blob(int column) const;
  // The column's bytes, valid until the next Step or Reset.
  std::string_view BlobView(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  bool failed_ = false;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when not committed.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool Began() const { return began_; }
  bool Commit();

 private:
  Database& db_;
  bool began_ = false;
  bool done_ = false;
};

}  // namespace tavrolunde::platform::sqlite
