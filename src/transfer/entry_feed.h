// The data entries of an archive, described and unpacked in order on a thread
// of their own, a bounded stretch ahead of the import that takes them. The
// import writes one entry's files and bookkeeping while the next ones are
// inflated and their CRC-32 checked on the other core; what it sees, entry by
// entry and failure by failure, is what reading them itself would show.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "archive/zip_archive.h"
#include "platform/last_error.h"
#include "transfer/entry_stream.h"

namespace tavrolunde::transfer {

class EntryFeed {
 public:
  // Reads entries 0 up to `count` - 1 of `archive`, which nothing else may
  // use while the feed lives. It stops at the first entry that cannot be
  // described or read intact.
  EntryFeed(archive::ArchiveHandle* archive, uint32_t count);
  ~EntryFeed();  // stops the reading thread; what it read ahead is dropped
  EntryFeed(const EntryFeed&) = delete;
  EntryFeed& operator=(const EntryFeed&) = delete;

  // Entry `index`, as archive::GetEntryInfo describes it; entries must be
  // asked for in order, and what is left of earlier ones is dropped. `error`
  // is the system error the reading thread met when describing failed.
  archive::ZipResult Describe(int index, archive::EntryInfo& info, platform::ErrorCode& error);

  // The data of the entry described last, handed to `sink` piece by piece as
  // EntryReader gives them; what reached it before a damaged piece is the
  // caller's to throw away.
  StreamEnd Stream(const PieceSink& sink, archive::ZipResult& result, platform::ErrorCode& error);

 private:
  // A stretch of one entry: its description comes with the first one, and
  // the last one says how the entry ended. A small entry is a single item.
  struct Item {
    int index = -1;
    bool described = false;
    archive::ZipResult describeResult = archive::ZR_OK;
    archive::EntryInfo info;
    std::string bytes;
    EntryReader::Next end = EntryReader::Next::Piece;  // Piece: more items follow
    archive::ZipResult result = archive::ZR_OK;
    platform::ErrorCode error = 0;
  };

  // The items live in a ring of slots that both threads use again and again,
  // so that the memory of an item is allocated, reused and freed by the
  // reading thread alone: memory freed by another thread than the one that
  // allocated it makes the two contend for the allocator's locks. Slot n of
  // the item stream is slots_[n % kSlots].
  Item& SlotOf(uint64_t n) { return slots_[n % slots_.size()]; }

  // The reading thread's side. Items go over in batches, so that the two
  // threads meet once per batch, not once per small entry.
  void Read(uint32_t count);
  bool ReadEntry(int index);
  Item* SlotToFill(uint64_t ahead);  // null when the feed is stopping
  void PrepareBuffer(std::string& bytes, std::size_t size);
  void SpareLargeBuffer(std::string& bytes);
  void ReclaimGivenBack();
  bool Fill(const Item& item);
  bool Publish();
  bool PublishLocked(std::unique_lock<std::mutex>& lock);
  uint64_t filled_ = 0;          // items written, the batch's among them
  uint64_t consumedSeen_ = 0;    // consumed_ when the reading thread last looked
  uint64_t reclaimed_ = 0;       // slots before this hold no large buffer
  std::size_t batchItems_ = 0;   // written but not yet published
  std::size_t batchBytes_ = 0;
  std::vector<std::string> largeSpares_;

  // The import's side.
  void TakeNext();  // the next item into current_, waiting for it
  void Refill();
  uint64_t next_ = 0;           // the item TakeNext takes next
  uint64_t availableSeen_ = 0;  // published_ when the import last looked
  uint64_t givenBack_ = 0;      // consumed_ as the import last set it
  std::size_t takenBytes_ = 0;  // of the items taken since then
  Item pastTheEnd_;
  Item* current_ = &pastTheEnd_;  // the item the import took last

  archive::ArchiveHandle* archive_;
  std::vector<Item> slots_;
  std::mutex mutex_;
  std::condition_variable filledCondition_;   // the import waits for this
  std::condition_variable drainedCondition_;  // the reading thread waits for this
  uint64_t published_ = 0;  // items the import may take
  uint64_t consumed_ = 0;   // items the import is done with: their slots are free
  std::size_t queuedBytes_ = 0;  // of the items published and not consumed
  bool finished_ = false;        // the reading thread publishes no more
  bool stopping_ = false;
  bool readerWaits_ = false;
  std::atomic<bool> importWaits_{false};
  std::thread thread_;
};

}  // namespace tavrolunde::transfer
