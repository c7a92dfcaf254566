// The page classifier on an arbitrary cached file and URL, and the history
// title cut from arbitrary page data and headers. Input: "URL\n--\nbytes".
#include <cstdlib>

#include "fuzz_support.h"
#include "report/entry_classifier.h"
#include "transfer/history_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace tavrolunde;
  const auto [url, bytes] = fuzzing::SplitInTwo(fuzzing::AsText(data, size));
  const std::string path = fuzzing::WriteScratchFile("page", bytes);

  std::string title;
  if (report::ClassifyEntry(url, path, title) && title.size() > report::kReadWindow) std::abort();
  const auto historyTitle = transfer::HistoryTitle(bytes, url);
  if (historyTitle && historyTitle->size() > transfer::kMaxTitleLength) std::abort();
  return 0;
}
