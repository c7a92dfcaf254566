// Extraction to memory fills the whole block unless the data end, and checks
// the CRC-32 in the call that completes them; so each ZR_MORE stands for a
// full piece or, at the end, for the rest of what the entry claims.
#include "transfer/entry_stream.h"

#include <algorithm>
#include <vector>

namespace tavrolunde::transfer {

StreamEnd StreamEntry(archive::ArchiveHandle* archive, int index, uint64_t claimedSize,
                      const PieceSink& sink, archive::ZipResult& result) {
  std::vector<char> piece(kEntryPiece);
  uint64_t delivered = 0;
  for (;;) {
    result = archive::ExtractEntry(archive, index, piece.data(), piece.size(), archive::KindMemory);
    if (result == archive::ZR_OK) {
      if (delivered == claimedSize) return StreamEnd::Intact;
      result = archive::ZR_CORRUPT;
      return StreamEnd::Damaged;
    }
    if (result != archive::ZR_MORE) return StreamEnd::Damaged;
    const uint64_t left = claimedSize - delivered;
    if (left == 0) {  // more data than the entry claims
      result = archive::ZR_CORRUPT;
      return StreamEnd::Damaged;
    }
    const auto size = static_cast<std::size_t>(std::min<uint64_t>(piece.size(), left));
    if (!sink(piece.data(), size)) return StreamEnd::SinkStopped;
    delivered += size;
  }
}

}  // namespace tavrolunde::transfer
