// One entry of an archive delivered in pieces of fixed size, so that an import
// holds the same few kilobytes whatever size an entry has or claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "archive/zip_archive.h"

namespace tavrolunde::transfer {

inline constexpr std::size_t kEntryPiece = 1 << 16;

// Pulls entry `index` (which claims `claimedSize` bytes) one piece at a time.
// The archive layer checks the CRC-32 in the call that completes the data, so
// no piece of a damaged entry's last stretch is ever handed out, and never
// more than `claimedSize` bytes are. Only one entry of an archive handle can
// be open at a time: reading another one in between starts this one over.
class EntryReader {
 public:
  EntryReader(archive::ArchiveHandle* archive, int index, uint64_t claimedSize);

  enum class Next {
    Piece,    // `piece` holds the next bytes (valid until the next call)
    End,      // every byte the entry claims was delivered, the CRC-32 matched
    Damaged,  // the archive layer failed (`result`), or the data ran past the claim
  };
  Next Read(std::string_view& piece, archive::ZipResult& result);
  // As Read, into a block of the caller's of PieceSize() bytes; `size` gets
  // the piece's length.
  Next ReadInto(char* target, std::size_t& size, archive::ZipResult& result);
  std::size_t PieceSize() const { return pieceSize_; }

  // Bytes unpacked so far.
  uint64_t Delivered() const { return delivered_; }

 private:
  Next Finish(Next how, archive::ZipResult& result);

  archive::ArchiveHandle* archive_;
  int index_;
  uint64_t claimed_;
  uint64_t delivered_ = 0;
  std::size_t pieceSize_;
  std::vector<char> buffer_;  // Read's block, made at its first call
  // Once the entry has ended either way, every further call says so again:
  // asking the archive layer once more would start the entry over.
  bool finished_ = false;
  Next finishedWith_ = Next::End;
  archive::ZipResult finishedResult_ = archive::ZR_OK;
};

// Takes one piece; false stops the stream (a write that failed).
using PieceSink = std::function<bool(const char* data, std::size_t size)>;

enum class StreamEnd {
  Intact,       // every byte the entry claims was delivered, the CRC-32 matched
  Damaged,      // the archive layer failed (`result`), or the data ran past the claim
  SinkStopped,  // the sink returned false
};

}  // namespace tavrolunde::transfer
