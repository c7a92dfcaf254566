// The archive reader on arbitrary bytes: open, find the index entry, describe
// and extract every entry into memory in pieces, and the first small one into
// a file. Extraction stops after a fixed number of bytes per input, so a
// well-formed bomb costs time, not a finding.
#include <array>
#include <cstdlib>

#include "archive/zip_archive.h"
#include "fuzz_support.h"

namespace {

using namespace tavrolunde;

constexpr int kMaxEntries = 64;
constexpr std::size_t kMaxBytesPerInput = 8u << 20;
constexpr int64_t kMaxFileExtract = 1 << 16;

std::size_t DrainEntry(archive::ArchiveHandle* handle, int k, std::size_t budget) {
  static std::array<char, 1 << 16> block;
  std::size_t taken = 0;
  while (taken < budget) {
    const archive::ZipResult result =
        archive::ExtractEntry(handle, k, block.data(), block.size(), archive::KindMemory);
    if (result != archive::ZR_MORE) break;
    taken += block.size();
  }
  return taken;
}

void ExtractToFile(archive::ArchiveHandle* handle, int k, const archive::EntryInfo& info) {
  if (info.compressedSize > kMaxFileExtract || info.uncompressedSize > kMaxFileExtract) return;
  std::string target = fuzzing::ScratchFolder() + "/extracted";
  archive::ExtractEntry(handle, k, target.data(), 0, archive::KindFile);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string path = fuzzing::WriteScratchFile("archive.zip", fuzzing::AsText(data, size));
  archive::Archive handle = archive::OpenArchive(path, 0, archive::KindFile);
  if (!handle) std::abort();  // any readable file opens

  int indexEntry = -1;
  archive::EntryInfo info;
  archive::FindEntry(handle.get(), "tavrolunde_index.dat", true, indexEntry, info);
  if (archive::GetEntryInfo(handle.get(), -1, info) != archive::ZR_OK) std::abort();
  const int count = info.index;

  std::size_t budget = kMaxBytesPerInput;
  bool fileDone = false;
  for (int k = 0; k < count && k < kMaxEntries; ++k) {
    if (archive::GetEntryInfo(handle.get(), k, info) != archive::ZR_OK) continue;
    if (!fileDone) {
      ExtractToFile(handle.get(), k, info);
      fileDone = true;
    }
    budget -= std::min(budget, DrainEntry(handle.get(), k, budget));
  }
  // Going back to the first entry restarts the walk.
  if (count > 0) archive::GetEntryInfo(handle.get(), 0, info);
  archive::CloseArchive(std::move(handle));
  return 0;
}
