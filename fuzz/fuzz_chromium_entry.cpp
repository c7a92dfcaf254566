// A browser cache's entry file as it may lie in a Cache_Data folder: written
// whole or in part by a crashed browser, or made by anyone. Walked through the
// cache port, its body read where the port says it lies, its headers turned
// into the archive's text and back into a stored block. Input: the file.
#include <cstdlib>
#include <filesystem>

#include "fuzz_support.h"
#include "platform/cache_walk.h"
#include "platform/chromium/chromium_cache.h"
#include "platform/chromium/http_headers.h"
#include "platform/file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace tavrolunde;
  const std::string folder = fuzzing::ScratchFolder() + "/Cache_Data/";
  std::filesystem::create_directories(folder);
  fuzzing::WriteScratchFile("Cache_Data/0123456789abcdef_0", fuzzing::AsText(data, size));
  const std::unique_ptr<platform::UrlCache> cache = platform::OpenChromiumCache(folder);
  platform::WalkCacheEntries(
      *cache,
      [size](const platform::CacheEntryInfo& entry) {
        if (entry.dataOffset + entry.sizeLow > size || entry.sizeHigh != 0) std::abort();
        platform::File file(entry.localFileName, platform::FileMode::ReadPlain);
        if (!file.Seek(entry.dataOffset)) std::abort();
        const std::string block = platform::chromium::BlockForImport(
            entry.headers, entry.sizeLow, platform::chromium::ImportTimes{13390000000000000, {}, {}});
        if (block.empty() || block.back() != '\0') std::abort();
      },
      [] {});
  return 0;
}
