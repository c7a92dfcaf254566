// A piece is unpacked only when a read finds the previous one used up, so the
// index is never unpacked further than the last byte a record asked for.
#include "transfer/index_entry_source.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tavrolunde::transfer {

IndexEntrySource::IndexEntrySource(archive::Archive reader, int entry, uint64_t claimedSize)
    : reader_(std::move(reader)), pieces_(reader_.get(), entry, claimedSize) {}

bool IndexEntrySource::Start() { return Refill(); }

bool IndexEntrySource::Refill() {
  if (ended_) return true;
  archive::ZipResult result = archive::ZR_OK;
  switch (pieces_.Read(unread_, result)) {
    case EntryReader::Next::Piece:
      return true;
    case EntryReader::Next::End:
      ended_ = true;
      return true;
    case EntryReader::Next::Damaged:
      failure_ = result;
      return false;
  }
  return false;
}

bool IndexEntrySource::Read(char* buffer, std::size_t size, std::size_t& done) {
  done = 0;
  if (failure_ != archive::ZR_OK) return false;
  while (done < size) {
    if (unread_.empty()) {
      if (!Refill()) return false;
      if (ended_) break;
    }
    const std::size_t take = std::min(size - done, unread_.size());
    std::memcpy(buffer + done, unread_.data(), take);
    unread_.remove_prefix(take);
    done += take;
  }
  return true;
}

}  // namespace tavrolunde::transfer
