// Entries go to the helpers in batches, so that the threads meet once per
// batch rather than once per file.
#include "report/page_scan.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "report/entry_classifier.h"

namespace tavrolunde::report {

namespace {

constexpr std::size_t kBatchEntries = 256;
// Opening and reading small files stops scaling after a few threads.
constexpr unsigned kMostHelpers = 3;

unsigned HelperCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, kMostHelpers);
}

void Classify(SiteEntry& entry) {
  entry.page = entry.slice ? ClassifyEntry(entry.url, entry.localFileName, *entry.slice, entry.pageTitle)
                           : ClassifyEntry(entry.url, entry.localFileName, entry.pageTitle);
}

}  // namespace

PageScan::PageScan() {
  gathering_.reserve(kBatchEntries);
  const unsigned helpers = HelperCount();
  helpers_.reserve(helpers);
  try {
    for (unsigned k = 0; k < helpers; ++k) helpers_.emplace_back([this] { ScanBatches(true); });
  } catch (const std::system_error&) {
    // Fewer helpers, or none: Finish does what is left on the caller's thread.
  }
}

PageScan::~PageScan() { Finish(); }

void PageScan::Add(SiteEntry& entry) {
  gathering_.push_back(&entry);
  if (gathering_.size() >= kBatchEntries) Publish();
}

void PageScan::Publish() {
  if (gathering_.empty()) return;
  {
    const std::lock_guard lock(mutex_);
    batches_.push_back(std::exchange(gathering_, {}));
  }
  batchReady_.notify_one();
  gathering_.reserve(kBatchEntries);
}

void PageScan::Finish() {
  if (finished_) return;
  finished_ = true;
  Publish();
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  batchReady_.notify_all();
  ScanBatches(false);
  for (std::thread& helper : helpers_) helper.join();
  helpers_.clear();
}

void PageScan::ScanBatches(bool waitForMore) {
  for (;;) {
    Batch batch;
    {
      std::unique_lock lock(mutex_);
      if (waitForMore) batchReady_.wait(lock, [this] { return closed_ || !batches_.empty(); });
      if (batches_.empty()) return;
      batch = std::move(batches_.front());
      batches_.pop_front();
    }
    for (SiteEntry* entry : batch) Classify(*entry);
  }
}

void ScanPages(SiteList& list) {
  PageScan scan;
  for (std::size_t k = 0; k < list.Count(); ++k) scan.Add(list.At(k));
  scan.Finish();
}

}  // namespace tavrolunde::report
