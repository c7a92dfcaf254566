// Tells the pages of a site list from its other entries, with their titles, on
// helper threads while the list is still being collected and sorted. Reading
// the start of every cached file is most of a report's work, and mostly the
// kernel's, so it goes on beside the store walk and the sort, and the thread
// that handed the entries over helps once it has nothing else to do.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "report/site_list.h"

namespace tavrolunde::report {

class PageScan {
 public:
  PageScan();
  // Finishes, so that no helper outlives the entries it was handed.
  ~PageScan();
  PageScan(const PageScan&) = delete;
  PageScan& operator=(const PageScan&) = delete;

  // The entry must stay where it is until Finish; only its `page` and
  // `pageTitle` are written, so its URL may be read (sorted) meanwhile.
  void Add(SiteEntry& entry);
  // Returns once every entry handed over is classified, helping meanwhile.
  void Finish();

 private:
  using Batch = std::vector<SiteEntry*>;

  void Publish();
  // Classifies batches until none is left; a helper waits for more until
  // Finish, the finishing thread does not.
  void ScanBatches(bool waitForMore);

  std::mutex mutex_;
  std::condition_variable batchReady_;
  std::deque<Batch> batches_;
  bool closed_ = false;
  // Only the adding thread touches these.
  Batch gathering_;
  bool finished_ = false;
  std::vector<std::thread> helpers_;
};

// Classifies every entry of a list collected without a scan.
void ScanPages(SiteList& list);

}  // namespace tavrolunde::report
