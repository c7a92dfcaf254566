// The index entry of a cache archive read as its records need it: unpacked a
// piece at a time through an archive reader of its own, so that the import can
// extract data entries in between, and an index followed by any amount of
// other data costs no more than its records.
#pragma once

#include <cstdint>
#include <string_view>

#include "archive/zip_archive.h"
#include "transfer/entry_stream.h"
#include "transfer/index_file.h"

namespace tavrolunde::transfer {

class IndexEntrySource : public IndexSource {
 public:
  // `reader` is used for the index alone; `entry` claims `claimedSize` bytes.
  IndexEntrySource(archive::Archive reader, int entry, uint64_t claimedSize);

  // Unpacks the first piece, so that an index that cannot be unpacked at all
  // (and any index of up to one piece that is damaged) is known before its
  // first record is used. False with Failure() set when that fails.
  bool Start();

  bool Read(char* buffer, std::size_t size, std::size_t& done) override;

  // What the archive layer said when unpacking failed; ZR_OK while it has not.
  archive::ZipResult Failure() const { return failure_; }
  // Bytes of the index unpacked so far: what was read, and at most one piece
  // more.
  uint64_t Unpacked() const { return pieces_.Delivered(); }

 private:
  bool Refill();

  archive::Archive reader_;
  EntryReader pieces_;
  std::string_view unread_;  // the rest of the current piece
  bool ended_ = false;
  archive::ZipResult failure_ = archive::ZR_OK;
};

}  // namespace tavrolunde::transfer
