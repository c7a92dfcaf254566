// Compressing an entry's data apart from writing it, so that an export can
// deflate several entries at once on other threads and add them in order.
// The bytes are exactly those AddEntry would write for the same name and data:
// raw deflate at level 8 with minizip's window and memory level, or the data
// itself for the names AddEntry stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/zip_archive.h"

namespace tavrolunde::archive {

struct CompressedEntry {
  std::string name;                  // as AddEntry takes it
  std::vector<unsigned char> bytes;  // deflated, or the data when stored
  uint32_t crc = 0;                  // CRC-32 of the data
  uint64_t size = 0;                 // length of the data
  bool stored = false;
  bool text = false;  // deflate judged the data text (the "text" attribute)
};

// One deflate state, made once and reset for every entry. Not shared between
// threads: each compressing thread has its own.
class EntryCompressor {
 public:
  EntryCompressor();
  ~EntryCompressor();
  EntryCompressor(const EntryCompressor&) = delete;
  EntryCompressor& operator=(const EntryCompressor&) = delete;

  // Fills `entry` (its buffer is reused). ZR_OK; ZR_ARGS for an empty block;
  // ZR_NOALLOC when no deflate state could be made; ZR_FLATE when deflating fails.
  ZipResult Compress(std::string_view name, const void* data, std::size_t length,
                     CompressedEntry& entry);

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
};

// Adds an entry compressed by EntryCompressor, timed now. The same results as
// AddEntry with KindMemory.
ZipResult AddCompressedEntry(ArchiveHandle* archive, const CompressedEntry& entry);

}  // namespace tavrolunde::archive
