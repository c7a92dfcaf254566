/*
 * Answers membership by linear probing: adding and asking both start at the hash's low bits and
 * step on, wrapping round, until they meet the hash or an empty slot. Single hashes are never
 * removed, so an empty slot proves absence. Growth comes before insertion, which keeps empty slots
 * to stop at.
 */
#include "platform/posix/url_hash_set.h"

#include <functional>
#include <utility>

namespace tavrolunde::platform {
namespace {

constexpr std::size_t kFirstCapacity = 1024;  // a power of two, as every later one

std::size_t SlotOf(uint64_t hash, std::size_t capacity) {
  return static_cast<std::size_t>(hash) & (capacity - 1);
}

}  // namespace

uint64_t UrlHashSet::HashOf(std::string_view url) {
  const uint64_t hash = std::hash<std::string_view>{}(url);
  return hash != 0 ? hash : 1;
}

void UrlHashSet::AddHash(uint64_t hash) {
  if (hash == 0) hash = 1;
  // At most half full, so that a probe for an absent hash ends soon.
  if ((count_ + 1) * 2 > slots_.size()) Grow();
  for (std::size_t slot = SlotOf(hash, slots_.size());; slot = (slot + 1) & (slots_.size() - 1)) {
    if (slots_[slot] == hash) return;
    if (slots_[slot] == 0) {
      slots_[slot] = hash;
      ++count_;
      return;
    }
  }
}

bool UrlHashSet::MayHold(std::string_view url) const {
  // Also keeps the probe off a table without slots, where no index is valid.
  if (count_ == 0) return false;
  const uint64_t hash = HashOf(url);
  for (std::size_t slot = SlotOf(hash, slots_.size());; slot = (slot + 1) & (slots_.size() - 1)) {
    if (slots_[slot] == hash) return true;
    if (slots_[slot] == 0) return false;
  }
}

void UrlHashSet::Grow() {
  std::vector<uint64_t> old = std::exchange(slots_, std::vector<uint64_t>(
                                                        slots_.empty() ? kFirstCapacity : slots_.size() * 2));
  // AddHash counts each hash again. It cannot call Grow midway: 512 hashes from 1024 slots need
  // only 1024 of the new 2048.
  count_ = 0;
  for (const uint64_t hash : old) {
    if (hash != 0) AddHash(hash);
  }
}

}  // namespace tavrolunde::platform
