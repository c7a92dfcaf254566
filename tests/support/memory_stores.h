// Fakes of the profile's stores behind the same ports, so that the portable
// tests run unchanged on every platform without touching the user's real
// cache, history or settings: the URL cache keeps its entries in memory and
// their files in a folder of the test; the history and the settings are maps.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry.h"
#include "platform/url_cache.h"
#include "platform/url_history.h"

namespace tavrolunde::testing {

class MemoryUrlCache : public platform::UrlCache {
 public:
  // Files are made in `folder` (ending with '/'), which must exist.
  explicit MemoryUrlCache(std::string folder) : folder_(std::move(folder)) {}

  std::unique_ptr<platform::CacheWalk> Walk() override;
  platform::LookupResult Lookup(std::string_view url, platform::CacheEntryInfo& entry) override;
  bool Remove(std::string_view url) override;
  bool Create(std::string_view url, uint64_t expectedSize, std::string_view extension,
              std::string& localFileName) override;
  bool Commit(const platform::CommitRequest& request) override;

  const std::string& Folder() const { return folder_; }

 private:
  std::mutex mutex_;
  std::string folder_;
  std::map<std::string, platform::CacheEntryInfo> entries_;
  int created_ = 0;
};

// Adding a URL again replaces its title, as the real history does.
class MemoryUrlHistory : public platform::UrlHistory {
 public:
  bool AddUrl(std::string_view url, std::string_view title) override;
  // URL and title of every page, in URL order.
  std::vector<std::pair<std::string, std::string>> Pages() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> pages_;
};

// Value names match without regard to ASCII case, as in the registry.
class MemoryRegistry : public platform::Registry {
 public:
  void SaveText(std::string_view subKey, std::string_view name, std::string_view text) override;
  void SaveNumber(std::string_view subKey, std::string_view name, uint32_t number) override;
  std::optional<std::string> LoadText(std::string_view subKey, std::string_view name) override;
  std::optional<uint32_t> LoadNumber(std::string_view subKey, std::string_view name) override;

 private:
  struct Value {
    std::optional<std::string> text;
    std::optional<uint32_t> number;
  };
  static std::string KeyOf(std::string_view subKey, std::string_view name);
  std::mutex mutex_;
  std::map<std::string, Value> values_;
};

}  // namespace tavrolunde::testing
