// The writing side of an archive handle: one minizip output file to which
// entries are added one after another; the central directory is written when
// the writer finishes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "archive/zip_archive.h"

namespace tavrolunde::archive {

struct CompressedEntry;
struct WriteFailure;

class ZipWriter {
 public:
  // A writer of a new file at `path`; nullopt when it cannot be created.
  static std::optional<ZipWriter> Create(const std::string& path);
  ZipWriter(ZipWriter&&) noexcept;
  // Not assigned: the old handle would close after its WriteFailure went.
  ZipWriter& operator=(ZipWriter&&) = delete;
  ~ZipWriter();

  ZipResult Add(std::string_view name, const void* source, std::size_t length, Kind kind);
  ZipResult AddCompressed(const CompressedEntry& entry);

  // Writes the central directory and the end record (with the ZIP64 end
  // records for 65535 entries or more) and closes the file. ZR_WRITE when any
  // of that fails; the writer is spent afterwards.
  ZipResult Finish();

 private:
  struct Closer {
    void operator()(void* zip) const;
  };

  ZipWriter(void* zip, std::string path, std::unique_ptr<WriteFailure> writeFailure);
  ZipResult Counted(ZipResult result);

  // Where the file functions keep a failed write; it outlives the zip handle,
  // which is destroyed first.
  std::unique_ptr<WriteFailure> writeFailure_;
  std::unique_ptr<void, Closer> zip_;
  std::string path_;
  uint64_t entries_ = 0;
  bool failed_ = false;  // an entry failed: the archive is not worth completing
};

// Whether an entry of this name is stored rather than deflated: its extension,
// the text from the last dot, is one of the already-compressed kinds.
bool IsStoredByName(std::string_view name);

}  // namespace tavrolunde::archive
