// Deflating ahead of the writer. Deflate's output follows from the data and
// its parameters alone, not from how the data are fed in, so one call over the
// whole block gives the bytes minizip's chunked calls give.
#include "archive/entry_compressor.h"

#include <minizip/zip.h>  // DEF_MEM_LEVEL, the memory level minizip deflates with
#include <zlib.h>

#include <algorithm>
#include <climits>

#include "archive/archive_handle.h"

namespace tavrolunde::archive {

namespace {

constexpr int kDeflateLevel = 8;  // as zip_writer.cpp
constexpr std::size_t kStep = UINT_MAX / 2;  // zlib counts in 32-bit units

uint32_t Crc32Of(const unsigned char* data, std::size_t length) {
  uLong crc = crc32(0L, Z_NULL, 0);
  for (std::size_t done = 0; done < length;) {
    const std::size_t step = std::min(kStep, length - done);
    crc = crc32(crc, data + done, static_cast<uInt>(step));
    done += step;
  }
  return static_cast<uint32_t>(crc);
}

}  // namespace

struct EntryCompressor::Stream {
  z_stream z{};
  bool ready = false;
  Stream() {
    ready = deflateInit2(&z, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL,
                         Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Stream() {
    if (ready) deflateEnd(&z);
  }
};

EntryCompressor::EntryCompressor() : stream_(std::make_unique<Stream>()) {}
EntryCompressor::~EntryCompressor() = default;

ZipResult EntryCompressor::Compress(std::string_view name, const void* data, std::size_t length,
                                    CompressedEntry& entry) {
  if (data == nullptr || length == 0) return ZR_ARGS;
  const auto* bytes = static_cast<const unsigned char*>(data);
  entry.name.assign(name);
  entry.size = length;
  entry.crc = Crc32Of(bytes, length);
  entry.stored = IsStoredByName(name);
  entry.text = false;
  if (entry.stored) {
    entry.bytes.assign(bytes, bytes + length);
    return ZR_OK;
  }
  if (!stream_->ready) return ZR_NOALLOC;
  z_stream& z = stream_->z;
  if (deflateReset(&z) != Z_OK) return ZR_FLATE;
  entry.bytes.resize(deflateBound(&z, static_cast<uLong>(length)));
  z.next_in = const_cast<unsigned char*>(bytes);
  z.next_out = entry.bytes.data();
  std::size_t inLeft = length, outLeft = entry.bytes.size();
  int result = Z_OK;
  while (result == Z_OK) {
    z.avail_in = static_cast<uInt>(std::min(kStep, inLeft));
    z.avail_out = static_cast<uInt>(std::min(kStep, outLeft));
    const uInt inGiven = z.avail_in, outGiven = z.avail_out;
    inLeft -= inGiven;
    outLeft -= outGiven;
    result = deflate(&z, inLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
    inLeft += z.avail_in;
    outLeft += z.avail_out;
  }
  if (result != Z_STREAM_END) return ZR_FLATE;
  entry.text = z.data_type == Z_TEXT;
  entry.bytes.resize(entry.bytes.size() - outLeft);
  return ZR_OK;
}

ZipResult AddCompressedEntry(ArchiveHandle* archive, const CompressedEntry& entry) {
  if (archive == nullptr) return ZR_ARGS;
  ZipWriter* writer = archive->Writer();
  if (writer == nullptr) return ZR_ZMODE;
  return writer->AddCompressed(entry);
}

}  // namespace tavrolunde::archive
