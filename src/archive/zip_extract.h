// Delivering an entry's data to memory or to a file, checking its CRC-32 and
// size once the data are complete.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/zip_reader.h"

namespace tavrolunde::archive {

ZipResult ExtractToMemory(ZipReader& reader, int index, void* target, std::size_t capacity);
ZipResult ExtractToFile(ZipReader& reader, int index, const char* path);
ZipResult TestEntryData(ZipReader& reader, int index, uint64_t& delivered, bool& overran);

}  // namespace tavrolunde::archive
