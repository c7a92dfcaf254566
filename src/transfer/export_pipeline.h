// Entries of an export on their way into the archive: the job's thread reads
// each file into a slot, worker threads deflate the slots, and the job's
// thread adds them to the archive and the index in the order it read them.
// A fixed ring of slots bounds the memory: at most kSlots entries, and no
// new one while kBudgetBytes are in flight unless the ring is empty.
//
// With one thread (threads == 1) nothing runs beside the job: each entry is
// written as soon as it is handed on, and deflated by the archive layer
// itself, as an export always did.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "archive/entry_compressor.h"
#include "transfer/index_file.h"

namespace tavrolunde::transfer {

struct ExportItem {
  IndexRecord record;
  std::vector<char> data;  // the file's bytes, `length` of them
  std::size_t length = 0;
  bool deflated = false;  // `compressed` holds the entry ready for adding
  archive::CompressedEntry compressed;
  archive::ZipResult compressResult = archive::ZR_OK;
};

class ExportPipeline {
 public:
  // Adds one finished item to the archive and the index; false ends the export.
  using Writer = std::function<bool(ExportItem&)>;

  // `threads`: deflating threads; 0 means one per processor.
  ExportPipeline(int threads, Writer writer);
  ~ExportPipeline();  // stops the workers; items not yet written are dropped
  ExportPipeline(const ExportPipeline&) = delete;
  ExportPipeline& operator=(const ExportPipeline&) = delete;

  // An empty slot to fill, after writing what is finished and waiting while
  // the ring is full. Null once a write has failed.
  ExportItem* Acquire();
  // Gives the slot back unfilled (an entry that was skipped).
  void Release();
  // Hands the filled slot on; false once a write has failed.
  bool Submit();
  // Writes every item handed on; false when a write failed.
  bool Drain();

 private:
  enum class State { Filling, Queued, Deflating, Done };
  struct Slot {
    ExportItem item;
    State state = State::Filling;
    std::size_t keptBytes = 0;  // buffer capacity kept while the slot waits
  };

  void Work();
  bool WriteFinished(std::unique_lock<std::mutex>& lock);
  // Empties a written slot's buffers, keeping or giving back their memory;
  // only the job's thread, which writes, calls it.
  void Recycle(Slot& slot);
  Slot& At(std::size_t offset) { return slots_[(head_ + offset) % slots_.size()]; }

  Writer writer_;
  std::vector<Slot> slots_;
  std::size_t head_ = 0;   // oldest slot in use
  std::size_t inUse_ = 0;  // slots from head_ on, the one being filled included
  std::size_t bytesInFlight_ = 0;
  std::size_t keptBytes_ = 0;  // the job's thread's alone
  bool failed_ = false;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable queued_;   // workers wait for this
  std::condition_variable changed_;  // the job's thread waits for this
  std::vector<std::thread> workers_;
};

}  // namespace tavrolunde::transfer
