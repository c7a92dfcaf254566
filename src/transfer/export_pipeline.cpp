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
// 10.2-10.5 s (97 MB peak), 128 and 96 MB 9.9-10.2 s (135 MB peak).
constexpr std::size_t kSlotsPerThread = 32;
constexpr std::size_t kBudgetBytes = 96u << 20;
// Buffers grown beyond this by a large entry are given back after it, so the
// ring does not keep copies of large files in its many slots.
constexpr std::size_t kKeptCapacity = 256u << 10;

int ThreadsFor(int asked) {
  if (asked > 0) return asked;
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

template <typename Buffer>
void Recycle(Buffer& buffer) {
  if (buffer.capacity() > kKeptCapacity) {
    Buffer().swap(buffer);
  } else {
    buffer.clear();
  }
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
    ExportItem& item = At(0).item;
    lock.unlock();
    const bool written = writer_(item);
    Recycle(item.data);
    Recycle(item.compressed.bytes);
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
