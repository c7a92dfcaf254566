// The URLs a store may hold, kept as 64-bit hashes in one open-addressed
// table: a URL not in the set is certainly not held, one in it may be. An
// import asks this for every record, and most records of an import into a
// fresh or sparse cache are new, so the question costs one probe instead of a
// search of the store's index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tavrolunde::platform {

class UrlHashSet {
 public:
  void Add(std::string_view url) { AddHash(HashOf(url)); }
  void AddHash(uint64_t hash);
  // False only for a URL never added since the last Clear.
  bool MayHold(std::string_view url) const;
  void Clear() { *this = UrlHashSet(); }
  std::size_t Size() const { return count_; }

  static uint64_t HashOf(std::string_view url);

 private:
  void Grow();

  std::vector<uint64_t> slots_;  // 0 marks an empty slot; no hash is 0
  std::size_t count_ = 0;
};

}  // namespace tavrolunde::platform
