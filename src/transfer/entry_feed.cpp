#include "transfer/entry_feed.h"

#include <climits>
#include <utility>

namespace tavrolunde::transfer {

namespace {

// How far the reading thread may run ahead: a few entries of any size, and
// many small ones, so that neither side waits for the other's slow stretches.
constexpr std::size_t kSlots = 1024;
constexpr std::size_t kAheadBytes = 4 << 20;
// A batch goes over once it is this large, or at once while the import waits.
constexpr std::size_t kBatchBytes = 256 << 10;
constexpr std::size_t kBatchItems = 64;
// A slot keeps the memory of a piece up to this size for the next item it
// holds, so that the ring holds at most kSlots times this. Larger buffers
// wait among the reading thread's spares, at most as many as the bytes
// ahead need, for the next large pieces.
constexpr std::size_t kKeptPieceBytes = 8 << 10;
constexpr std::size_t kLargeSpares = kAheadBytes / kEntryPiece;

}  // namespace

EntryFeed::EntryFeed(archive::ArchiveHandle* archive, uint32_t count)
    : archive_(archive), slots_(kSlots), thread_(&EntryFeed::Read, this, count) {}

EntryFeed::~EntryFeed() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  drainedCondition_.notify_one();
  thread_.join();
}

void EntryFeed::Read(uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) {
    if (!ReadEntry(k <= INT_MAX ? static_cast<int>(k) : INT_MIN)) break;
  }
  Publish();
  const std::lock_guard lock(mutex_);
  finished_ = true;
  filledCondition_.notify_one();
}

// True when the entry arrived intact and the next one may follow.
bool EntryFeed::ReadEntry(int index) {
  Item* item = SlotToFill(0);
  if (item == nullptr) return false;
  item->index = index;
  item->described = true;
  item->end = EntryReader::Next::Piece;
  item->result = archive::ZR_OK;
  item->error = 0;
  item->bytes.clear();
  item->describeResult = archive::GetEntryInfo(archive_, index, item->info);
  if (item->describeResult != archive::ZR_OK) {
    item->error = platform::LastError();
    item->end = EntryReader::Next::Damaged;
    Fill(*item);
    return false;
  }
  EntryReader reader(archive_, index, static_cast<uint64_t>(item->info.uncompressedSize));
  bool holdsPiece = false;
  for (;;) {
    // Each piece is unpacked straight into its slot. The slot before goes on
    // only once the next piece is there, so that the last piece of an entry
    // carries how it ended: a small entry is one item.
    Item* target = holdsPiece ? SlotToFill(1) : item;
    if (target == nullptr) return false;
    PrepareBuffer(target->bytes, reader.PieceSize());
    std::size_t size = 0;
    const EntryReader::Next next = reader.ReadInto(target->bytes.data(), size, target->result);
    if (next == EntryReader::Next::Piece) {
      target->bytes.resize(size);
      if (holdsPiece) {
        if (!Fill(*item)) return false;
        item = target;
        item->index = index;
        item->described = false;
        item->end = EntryReader::Next::Piece;
        item->error = 0;
      }
      holdsPiece = true;
      continue;
    }
    if (!holdsPiece) item->bytes.clear();
    item->result = target->result;
    if (next == EntryReader::Next::Damaged) item->error = platform::LastError();
    item->end = next;
    return Fill(*item) && next == EntryReader::Next::End;
  }
}

// Makes `bytes`, a slot's buffer, `size` bytes long, taking a large buffer
// from the spares, so that a long run of large pieces allocates nothing.
void EntryFeed::PrepareBuffer(std::string& bytes, std::size_t size) {
  SpareLargeBuffer(bytes);
  if (size > kKeptPieceBytes && !largeSpares_.empty()) {
    bytes = std::move(largeSpares_.back());
    largeSpares_.pop_back();
  }
  bytes.resize(size);
}

void EntryFeed::SpareLargeBuffer(std::string& bytes) {
  if (bytes.capacity() <= kKeptPieceBytes) return;
  if (largeSpares_.size() < kLargeSpares) largeSpares_.push_back(std::move(bytes));
  bytes = std::string();
}

// The large buffers of the slots the import gave back go to the spares at
// once, rather than when the ring comes round to their slots again.
void EntryFeed::ReclaimGivenBack() {
  for (; reclaimed_ < consumedSeen_; ++reclaimed_) SpareLargeBuffer(SlotOf(reclaimed_).bytes);
}

// The slot `ahead` places after the next one to fill, once the import is
// done with it; what is filled so far goes over first, so that the import
// can get there.
EntryFeed::Item* EntryFeed::SlotToFill(uint64_t ahead) {
  const uint64_t wanted = filled_ + ahead;
  if (wanted >= consumedSeen_ + slots_.size()) {
    if (!Publish()) return nullptr;
    std::unique_lock lock(mutex_);
    readerWaits_ = true;
    drainedCondition_.wait(lock,
                           [&] { return stopping_ || wanted < consumed_ + slots_.size(); });
    readerWaits_ = false;
    if (stopping_) return nullptr;
    consumedSeen_ = consumed_;
    lock.unlock();
    ReclaimGivenBack();
  }
  return &SlotOf(wanted);
}

// Counts the next slot, which holds `item`, as filled; false when the feed is
// stopping.
bool EntryFeed::Fill(const Item& item) {
  ++filled_;
  ++batchItems_;
  batchBytes_ += item.bytes.size();
  const bool full = batchItems_ >= kBatchItems || batchBytes_ >= kBatchBytes;
  return (!full && !importWaits_.load(std::memory_order_relaxed)) || Publish();
}

bool EntryFeed::Publish() {
  {
    std::unique_lock lock(mutex_);
    if (!PublishLocked(lock)) return false;
  }
  ReclaimGivenBack();
  return true;
}

bool EntryFeed::PublishLocked(std::unique_lock<std::mutex>& lock) {
  if (queuedBytes_ >= kAheadBytes) {
    readerWaits_ = true;
    drainedCondition_.wait(lock, [this] { return stopping_ || queuedBytes_ < kAheadBytes; });
    readerWaits_ = false;
  }
  if (stopping_) return false;
  published_ = filled_;
  queuedBytes_ += batchBytes_;
  batchItems_ = 0;
  batchBytes_ = 0;
  consumedSeen_ = consumed_;
  if (importWaits_.load(std::memory_order_relaxed)) filledCondition_.notify_one();
  return true;
}

void EntryFeed::TakeNext() {
  // Slots go back a stretch at a time, so that the reading thread fills the
  // ring again while the import works through what it took.
  if (next_ == availableSeen_ || next_ - givenBack_ >= kSlots / 4 ||
      takenBytes_ >= kAheadBytes / 4) {
    Refill();
  }
  if (next_ == availableSeen_) {
    // Asked past the last entry the reading thread got to: as the archive
    // layer answers for an entry that is not there.
    pastTheEnd_ = Item{};
    pastTheEnd_.described = true;
    pastTheEnd_.describeResult = archive::ZR_ARGS;
    pastTheEnd_.result = archive::ZR_ARGS;
    pastTheEnd_.end = EntryReader::Next::Damaged;
    current_ = &pastTheEnd_;
    return;
  }
  current_ = &SlotOf(next_++);
  takenBytes_ += current_->bytes.size();
}

// Gives back the slots of the items taken so far, the current one's too, and
// learns of those published since, waiting for some when none is left.
void EntryFeed::Refill() {
  std::unique_lock lock(mutex_);
  consumed_ = givenBack_ = next_;
  queuedBytes_ -= takenBytes_;
  takenBytes_ = 0;
  if (published_ == next_ && !finished_) {
    importWaits_ = true;
    filledCondition_.wait(lock, [this] { return published_ != next_ || finished_; });
    importWaits_ = false;
  }
  availableSeen_ = published_;
  if (readerWaits_) drainedCondition_.notify_one();
}

archive::ZipResult EntryFeed::Describe(int index, archive::EntryInfo& info,
                                       platform::ErrorCode& error) {
  do {
    TakeNext();
  } while (!current_->described);
  if (current_->index != index && current_->describeResult == archive::ZR_OK) {
    return archive::ZR_ARGS;
  }
  info = current_->info;
  error = current_->error;
  return current_->describeResult;
}

StreamEnd EntryFeed::Stream(const PieceSink& sink, archive::ZipResult& result,
                            platform::ErrorCode& error) {
  for (;;) {
    if (!current_->bytes.empty() && !sink(current_->bytes.data(), current_->bytes.size())) {
      return StreamEnd::SinkStopped;
    }
    result = current_->result;
    switch (current_->end) {
      case EntryReader::Next::End:
        return StreamEnd::Intact;
      case EntryReader::Next::Damaged:
        error = current_->error;
        return StreamEnd::Damaged;
      case EntryReader::Next::Piece:
        TakeNext();
        break;
    }
  }
}

}  // namespace tavrolunde::transfer
