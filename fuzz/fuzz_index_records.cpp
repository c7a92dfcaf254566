// The import job on an arbitrary index: a small archive of three real data
// entries gets the input as its index entry, and the job body runs over it
// into a store of its own. Whatever the index says, the job must end without a
// sanitizer report and leave nothing in the temporary folder.
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "archive/zip_archive.h"
#include "fuzz_support.h"
#include "platform/posix/stores.h"
#include "session/session.h"
#include "support/silent_window.h"
#include "transfer/index_file.h"
#include "transfer/jobs.h"

namespace {

using namespace tavrolunde;

constexpr int kInputsPerStore = 256;

struct DataEntry {
  const char* name;
  std::string_view bytes;
};
constexpr DataEntry kDataEntries[] = {
    {"index[1]_1.htm", "<html><head><title>Front page</title></head><body>hello</body></html>"},
    {"logo_2.gif", "GIF89a\x01\x00\x01\x00\x00\x00\x00;"},
    {"a.b_3.c", "int main() { return 0; }\n"},
};

std::string ArchiveWithIndex(std::string_view index) {
  const std::string path = fuzzing::ScratchFolder() + "/import.zip";
  archive::Archive writer = archive::CreateArchive(path, 0, archive::KindFile);
  for (const DataEntry& entry : kDataEntries) {
    archive::AddEntry(writer.get(), entry.name, entry.bytes.data(), entry.bytes.size(),
                      archive::KindMemory);
  }
  const std::string indexPath = fuzzing::WriteScratchFile("index.dat", index);
  archive::AddEntry(writer.get(), transfer::kIndexEntryName, indexPath.c_str(), 0,
                    archive::KindFile);
  if (archive::CloseArchive(std::move(writer)) != archive::ZR_OK) std::abort();
  return path;
}

class ImportBench {
 public:
  ImportBench() {
    temp_ = fuzzing::ScratchFolder() + "/tmp/";
    std::filesystem::create_directories(temp_);
    session_.window = &window_;
    session_.history = &history_;
    session_.tempDirectory = temp_;
    session_.languageFolder = fuzzing::ScratchFolder() + "/";
  }

  void Run(const std::string& archivePath) {
    if (inputs_++ % kInputsPerStore == 0) FreshStore();
    const uint64_t job = session_.job.Begin();
    transfer::RunImportBody(session_, archivePath);
    session_.job.End(job);
    if (!std::filesystem::is_empty(temp_)) std::abort();  // a temporary file left behind
  }

 private:
  void FreshStore() {
    cache_.reset();
    const std::string folder = fuzzing::ScratchFolder() + "/urlcache";
    std::filesystem::remove_all(folder);
    cache_ = platform::OpenUrlCacheFolder(folder);
    session_.cache = cache_.get();
  }

  std::string temp_;
  // Shows nothing; an import asks nothing, and any question would get No.
  testing::SilentWindow window_{platform::MessageAnswer::No};
  fuzzing::ForgetfulHistory history_;
  std::unique_ptr<platform::UrlCache> cache_;
  Session session_;
  uint64_t inputs_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static ImportBench bench;
  bench.Run(ArchiveWithIndex(fuzzing::AsText(data, size)));
  return 0;
}
