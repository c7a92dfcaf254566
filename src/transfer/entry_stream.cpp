// Extraction to memory fills the whole block unless the data end, and checks
// the CRC-32 in the call that completes them; so each ZR_MORE stands for a
// full piece or, at the end, for the rest of what the entry claims.
#include "transfer/entry_stream.h"

#include <algorithm>

namespace tavrolunde::transfer {

namespace {

// A small entry gets a piece one byte longer than its claim, which still
// shows data running past it, so that thousands of small pages do not each
// allocate and clear a whole piece.
std::size_t PieceFor(uint64_t claimedSize) {
  return claimedSize < kEntryPiece ? static_cast<std::size_t>(claimedSize) + 1 : kEntryPiece;
}

}  // namespace

EntryReader::EntryReader(archive::ArchiveHandle* archive, int index, uint64_t claimedSize)
    : archive_(archive), index_(index), claimed_(claimedSize), pieceSize_(PieceFor(claimedSize)) {}

EntryReader::Next EntryReader::Finish(Next how, archive::ZipResult& result) {
  finished_ = true;
  finishedWith_ = how;
  finishedResult_ = result;
  return how;
}

EntryReader::Next EntryReader::Read(std::string_view& piece, archive::ZipResult& result) {
  if (buffer_.empty()) buffer_.resize(pieceSize_);
  std::size_t size = 0;
  const Next next = ReadInto(buffer_.data(), size, result);
  piece = std::string_view(buffer_.data(), size);
  return next;
}

EntryReader::Next EntryReader::ReadInto(char* target, std::size_t& size,
                                        archive::ZipResult& result) {
  size = 0;
  if (finished_) {
    result = finishedResult_;
    return finishedWith_;
  }
  result = archive::ExtractEntry(archive_, index_, target, pieceSize_, archive::KindMemory);
  if (result == archive::ZR_OK) {
    if (delivered_ == claimed_) return Finish(Next::End, result);
    result = archive::ZR_CORRUPT;
    return Finish(Next::Damaged, result);
  }
  if (result != archive::ZR_MORE) return Finish(Next::Damaged, result);
  const uint64_t left = claimed_ - delivered_;
  if (left == 0) {  // more data than the entry claims
    result = archive::ZR_CORRUPT;
    return Finish(Next::Damaged, result);
  }
  size = static_cast<std::size_t>(std::min<uint64_t>(pieceSize_, left));
  delivered_ += size;
  return Next::Piece;
}

}  // namespace tavrolunde::transfer
