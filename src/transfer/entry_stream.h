// One data entry of an archive delivered in pieces of fixed size, so that an
// import holds the same few kilobytes whatever size an entry has or claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "archive/zip_archive.h"

namespace tavrolunde::transfer {

inline constexpr std::size_t kEntryPiece = 1 << 16;

// Takes one piece; false stops the stream (a write that failed).
using PieceSink = std::function<bool(const char* data, std::size_t size)>;

enum class StreamEnd {
  Intact,       // every byte the entry claims was delivered, the CRC-32 matched
  Damaged,      // the archive layer failed (`result`), or the data ran past the claim
  SinkStopped,  // the sink returned false
};

// Delivers entry `index` (which claims `claimedSize` bytes) to `sink`. The
// archive layer checks the CRC-32 in the call that completes the data, so no
// piece of a damaged entry's last stretch reaches the sink; what reached it
// before is the caller's to throw away. Never more than `claimedSize` bytes
// reach the sink.
StreamEnd StreamEntry(archive::ArchiveHandle* archive, int index, uint64_t claimedSize,
                      const PieceSink& sink, archive::ZipResult& result);

}  // namespace tavrolunde::transfer
