// The ring of export slots. Workers always take the oldest queued slot, so the
// slot the writer waits for is never behind the others; the writer writes with
// the lock released, so the workers go on meanwhile.
#include "transfer/export_pipeline.h"

#include <algorithm>

namespace tavrolunde::transfer {

namespace {

// Enough entries in flight that while one worker deflates a large entry at
// the head of the ring, the others keep going through the small ones behind
// it; the bytes in flight, not the number of slots, bound the memory.
// Measured on 20,000 entries with 8-20 MB media files on two cores: 3 slots
// a thread and 48 MB took 13.8-14.7 s, 6 and 96 MB 10.9-11.0 s, 32 and 96 MB
// 10.2-10.5 s (97 MB peak), 128 and 96 MB 9.9-10.2 s (135 MB peak). Later,
// on a faster machine, 32 slots took 9.0 s, 128 slots 8.5-8.8 s and 512
// slots 7.9-8.0 s, the byte budget unchanged: a worker deflating a 20 MB
// entry at the ring's head takes as long as the other needs for hundreds of
// small ones.
constexpr std::size_t kSlotsPerThread = 512;
constexpr std::size_t kBudgetBytes = 96u << 20;
// The buffers of a written slot are kept for its next entry while each is at
// most kKeptCapacity and all kept ones together at most kKeptBudget, so that
// small entries make no heap traffic while the many slots never hold copies
// of large files (with every buffer kept, 512 slots a thread peaked at 260 MB).
constexpr std::size_t kKeptCapacity = 256u << 10;
constexpr std::size_t kKeptBudget = 32u << 20;

int ThreadsFor(int asked) {
  if (asked > 0) return asked;
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

template <typename Buffer>
void GiveBack(Buffer& buffer) {
  Buffer().swap(buffer);
}

}  // namespace

ExportPipeline::ExportPipeline(int threads, Writer writer) : writer_(std::move(writer)) {
  const int count = ThreadsFor(threads);
  slots_.resize(count == 1 ? 1 : kSlotsPerThread * static_cast<std::size_t>(count));
  if (count == 1) return;
  for (int i = 0; i < count; ++i) workers_.emplace_back([this] { Work(); });
}

ExportPipeline::~ExportPipeline() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void ExportPipeline::Work() {
  archive::EntryCompressor compressor;
  std::unique_lock lock(mutex_);
  for (;;) {
    Slot* next = nullptr;
    queued_.wait(lock, [&] {
      for (std::size_t i = 0; i < inUse_ && !next; ++i) {
        if (At(i).state == State::Queued) next = &At(i);
      }
      return stopping_ || next;
    });
    if (stopping_) return;
    next->state = State::Deflating;
    ExportItem& item = next->item;
    lock.unlock();
    item.compressResult =
        compressor.Compress(item.record.entryName, item.data.data(), item.length, item.compressed);
    item.deflated = true;
    lock.lock();
    next->state = State::Done;
    changed_.notify_all();
  }
}

bool ExportPipeline::WriteFinished(std::unique_lock<std::mutex>& lock) {
  while (!failed_ && inUse_ > 0 && At(0).state == State::Done) {
    Slot& slot = At(0);
    ExportItem& item = slot.item;
    lock.unlock();
    const bool written = writer_(item);
    Recycle(slot);
    item.deflated = false;
    lock.lock();
    failed_ = !written;
    bytesInFlight_ -= item.length;
    At(0).state = State::Filling;
    head_ = (head_ + 1) % slots_.size();
    --inUse_;
  }
  return !failed_;
}

void ExportPipeline::Recycle(Slot& slot) {
  ExportItem& item = slot.item;
  keptBytes_ -= slot.keptBytes;
  const std::size_t dataCapacity = item.data.capacity();
  const std::size_t compressedCapacity = item.compressed.bytes.capacity();
  const std::size_t capacity = dataCapacity + compressedCapacity;
  if (dataCapacity <= kKeptCapacity && compressedCapacity <= kKeptCapacity &&
      keptBytes_ + capacity <= kKeptBudget) {
    item.data.clear();
    item.compressed.bytes.clear();
    slot.keptBytes = capacity;
  } else {
    GiveBack(item.data);
    GiveBack(item.compressed.bytes);
    slot.keptBytes = 0;
  }
  keptBytes_ += slot.keptBytes;
}

ExportItem* ExportPipeline::Acquire() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!WriteFinished(lock)) return nullptr;
    if (inUse_ == 0 || (inUse_ < slots_.size() && bytesInFlight_ < kBudgetBytes)) break;
    changed_.wait(lock);
  }
  Slot& slot = At(inUse_++);
  slot.state = State::Filling;
  slot.item.length = 0;
  return &slot.item;
}

void ExportPipeline::Release() {
  std::lock_guard lock(mutex_);
  --inUse_;
}

bool ExportPipeline::Submit() {
  std::unique_lock lock(mutex_);
  Slot& slot = At(inUse_ - 1);
  bytesInFlight_ += slot.item.length;
  slot.state = workers_.empty() ? State::Done : State::Queued;
  queued_.notify_one();
  return WriteFinished(lock);
}

bool ExportPipeline::Drain() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!WriteFinished(lock)) return false;
    if (inUse_ == 0) return true;
    changed_.wait(lock);
  }
}

}  // namespace tavrolunde::transfer
