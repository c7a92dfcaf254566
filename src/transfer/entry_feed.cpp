#include "transfer/entry_feed.h"

#include <climits>
#include <utility>

namespace tavrolunde::transfer {

namespace {

// How far the reading thread may run ahead: a few entries of any size, and
// many small ones, so that neither side waits for the other's slow stretches.
// The import takes over all that is queued at once, so up to twice this is
// held.
constexpr std::size_t kAheadBytes = 4 << 20;
constexpr std::size_t kAheadItems = 1024;
// A batch goes over once it is this large, or at once while the import waits.
constexpr std::size_t kBatchBytes = 256 << 10;
constexpr std::size_t kBatchItems = 64;
// Buffers of taken items kept for reuse; each holds at most one piece.
constexpr std::size_t kSpareBuffers = 128;

}  // namespace

EntryFeed::EntryFeed(archive::ArchiveHandle* archive, uint32_t count)
    : archive_(archive), thread_(&EntryFeed::Read, this, count) {}

EntryFeed::~EntryFeed() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  drained_.notify_one();
  thread_.join();
}

void EntryFeed::Read(uint32_t count) {
  Item item;
  for (uint32_t k = 0; k < count; ++k) {
    if (!ReadEntry(k <= INT_MAX ? static_cast<int>(k) : INT_MIN, item)) break;
  }
  Flush();
  const std::lock_guard lock(mutex_);
  finished_ = true;
  filled_.notify_one();
}

// True when the entry arrived intact and the next one may follow.
bool EntryFeed::ReadEntry(int index, Item& item) {
  item.index = index;
  item.described = true;
  item.describeResult = archive::GetEntryInfo(archive_, index, item.info);
  if (item.describeResult != archive::ZR_OK) {
    item.error = platform::LastError();
    item.end = EntryReader::Next::Damaged;
    Push(item);
    return false;
  }
  EntryReader reader(archive_, index, static_cast<uint64_t>(item.info.uncompressedSize));
  bool holdsPiece = false;
  for (;;) {
    // Each piece is unpacked into the buffer it goes over in.
    unpacking_.resize(reader.PieceSize());
    std::size_t size = 0;
    const EntryReader::Next next = reader.ReadInto(unpacking_.data(), size, item.result);
    if (next == EntryReader::Next::Piece) {
      unpacking_.resize(size);
      // The piece before goes on only now, so that the last piece of an
      // entry carries how it ended: a small entry is one item.
      if (holdsPiece && !Push(item)) return false;
      item.index = index;
      item.bytes.swap(unpacking_);
      holdsPiece = true;
      continue;
    }
    if (next == EntryReader::Next::Damaged) item.error = platform::LastError();
    item.end = next;
    return Push(item) && next == EntryReader::Next::End;
  }
}

// Adds `item` to the batch and leaves it empty again, holding a spare buffer;
// false when the feed is stopping.
bool EntryFeed::Push(Item& item) {
  batchBytes_ += item.bytes.size();
  batch_.push_back(std::move(item));
  item = Item{};
  if (!readerSpares_.empty()) {
    item.bytes = std::move(readerSpares_.back());
    readerSpares_.pop_back();
  }
  const bool full = batch_.size() >= kBatchItems || batchBytes_ >= kBatchBytes;
  return (!full && !importWaits_.load(std::memory_order_relaxed)) || Flush();
}

bool EntryFeed::Flush() {
  std::unique_lock lock(mutex_);
  if (items_.size() >= kAheadItems || queuedBytes_ >= kAheadBytes) {
    readerWaits_ = true;
    drained_.wait(lock, [this] {
      return stopping_ || (items_.size() < kAheadItems && queuedBytes_ < kAheadBytes);
    });
    readerWaits_ = false;
  }
  if (stopping_) return false;
  for (Item& item : batch_) items_.push_back(std::move(item));
  queuedBytes_ += batchBytes_;
  batch_.clear();
  batchBytes_ = 0;
  if (readerSpares_.empty()) readerSpares_.swap(spares_);
  if (importWaits_.load(std::memory_order_relaxed)) filled_.notify_one();
  return true;
}

void EntryFeed::TakeNext() {
  if (current_.bytes.capacity() > 0 && usedBuffers_.size() < kSpareBuffers) {
    current_.bytes.clear();
    usedBuffers_.push_back(std::move(current_.bytes));
  }
  if (taken_.empty()) Refill();
  if (taken_.empty()) {
    // Asked past the last entry the reading thread got to: as the archive
    // layer answers for an entry that is not there.
    current_ = Item{};
    current_.described = true;
    current_.describeResult = archive::ZR_ARGS;
    current_.result = archive::ZR_ARGS;
    current_.end = EntryReader::Next::Damaged;
    return;
  }
  current_ = std::move(taken_.front());
  taken_.pop_front();
}

// Takes over every queued item, waiting for some, and hands back the buffers
// of those used.
void EntryFeed::Refill() {
  std::unique_lock lock(mutex_);
  if (spares_.empty()) spares_.swap(usedBuffers_);
  if (items_.empty() && !finished_) {
    importWaits_ = true;
    filled_.wait(lock, [this] { return !items_.empty() || finished_; });
    importWaits_ = false;
  }
  taken_.swap(items_);
  queuedBytes_ = 0;
  if (readerWaits_) drained_.notify_one();
}

archive::ZipResult EntryFeed::Describe(int index, archive::EntryInfo& info,
                                       platform::ErrorCode& error) {
  do {
    TakeNext();
  } while (!current_.described);
  if (current_.index != index && current_.describeResult == archive::ZR_OK) {
    return archive::ZR_ARGS;
  }
  info = current_.info;
  error = current_.error;
  return current_.describeResult;
}

StreamEnd EntryFeed::Stream(const PieceSink& sink, archive::ZipResult& result,
                            platform::ErrorCode& error) {
  for (;;) {
    if (!current_.bytes.empty() && !sink(current_.bytes.data(), current_.bytes.size())) {
      return StreamEnd::SinkStopped;
    }
    result = current_.result;
    switch (current_.end) {
      case EntryReader::Next::End:
        return StreamEnd::Intact;
      case EntryReader::Next::Damaged:
        error = current_.error;
        return StreamEnd::Damaged;
      case EntryReader::Next::Piece:
        TakeNext();
        break;
    }
  }
}

}  // namespace tavrolunde::transfer
