// Buffered archive file access for minizip. minizip reads a central record field
// by field, seeking before each part, and writes a local header two and four
// bytes at a time; unbuffered, a walk over a damaged central directory (extra
// fields of thousands of empty blocks) would cost a system call per field. A
// window of the file serves reads; writes gather until they stop being
// contiguous, so every entry's data reach the disk when minizip seeks back to
// its local header. A failed write is kept in the writer's WriteFailure, never
// shown to minizip, and surfaces in the AddEntry that made it.
// A reader keeps two earlier windows besides the current one: an import
// goes round three places far apart (the central record of an entry, its
// local header and data, and the index entry it streams alongside), and with
// fewer windows every step would read a whole window again.
#include "archive/zip_file_io.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/file.h"

namespace tavrolunde::archive {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr std::size_t kEarlierWindows = 2;

std::atomic<uint64_t> writeStartForTests{0};

// A stretch of the file held in memory.
struct Window {
  std::vector<unsigned char> bytes;
  uint64_t start = 0;  // file offset of bytes[0]
  std::size_t length = 0;
};

struct ArchiveStream {
  platform::File file;
  bool writing = false;
  uint64_t position = 0;  // of the next read or write
  uint64_t size = 0;      // of the file: at opening, or as far as written
  std::vector<unsigned char> buffer = std::vector<unsigned char>(kBufferSize);
  uint64_t bufferStart = 0;  // file offset of buffer[0]
  std::size_t bufferLength = 0;
  // A reader's windows before the current one, the most recently used first.
  std::array<Window, kEarlierWindows> earlier;
  bool failed = false;
  WriteFailure* writeFailure = nullptr;  // the writer's, while writing
};

ArchiveStream& StreamOf(voidpf stream) {
  return *static_cast<ArchiveStream*>(stream);
}

// Reads at `offset` until `size` bytes or the end of the file; false on failure.
bool ReadAt(ArchiveStream& s, uint64_t offset, unsigned char* target, std::size_t size, std::size_t& got) {
  got = 0;
  if (!s.file.Seek(offset)) return false;
  while (got < size) {
    std::size_t done = 0;
    if (!s.file.Read(target + got, size - got, done)) return false;
    if (done == 0) break;
    got += done;
  }
  return true;
}

// The first failed write: kept for the writer; nothing is written after it.
void KeepWriteFailure(ArchiveStream& s) {
  s.failed = true;
  s.bufferLength = 0;
  if (s.writeFailure != nullptr && !s.writeFailure->failed) {
    s.writeFailure->failed = true;
    s.writeFailure->error = platform::LastError();
  }
}

bool Flush(ArchiveStream& s) {
  if (s.failed) return false;
  if (s.bufferLength == 0) return true;
  const bool written = s.file.Seek(s.bufferStart) && s.file.Write(s.buffer.data(), s.bufferLength);
  s.bufferLength = 0;
  if (!written) KeepWriteFailure(s);
  return written;
}

// Puts `size` bytes at the current position, gathering them while contiguous.
void Put(ArchiveStream& s, const void* buf, uLong size) {
  if (s.bufferLength > 0 && s.position != s.bufferStart + s.bufferLength && !Flush(s)) return;
  if (s.bufferLength + size > kBufferSize && !Flush(s)) return;
  if (s.bufferLength == 0) s.bufferStart = s.position;
  if (size >= kBufferSize) {
    if (!s.file.Seek(s.position) || !s.file.Write(buf, size)) KeepWriteFailure(s);
    return;
  }
  std::memcpy(s.buffer.data() + s.bufferLength, buf, size);
  s.bufferLength += size;
}

bool IsReading(int mode) {
  return (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ;
}

// The opaque pointer is the reader's OpenedArchive or the writer's WriteFailure.
voidpf ZCALLBACK OpenStream(voidpf opaque, const void* filename, int mode) {
  if (filename == nullptr) return nullptr;
  const std::string path = static_cast<const char*>(filename);
  auto stream = std::make_unique<ArchiveStream>();
  if (IsReading(mode)) {
    const int64_t size = platform::FileSize(path);
    if (size < 0) return nullptr;
    stream->file = platform::File(path, platform::FileMode::ReadExisting);
    stream->size = static_cast<uint64_t>(size);
    for (Window& window : stream->earlier) window.bytes.resize(kBufferSize);
  } else if ((mode & ZLIB_FILEFUNC_MODE_CREATE) != 0) {
    stream->file = platform::File(path, platform::FileMode::CreateAlways);
    stream->writing = true;
    stream->writeFailure = static_cast<WriteFailure*>(opaque);
    stream->position = stream->size = writeStartForTests.load();
  } else {
    return nullptr;  // appending to an archive is never needed
  }
  if (!stream->file.IsOpen()) return nullptr;
  if (!stream->writing && opaque != nullptr) {
    static_cast<OpenedArchive*>(opaque)->stream = stream.get();
  }
  return stream.release();
}

// Makes earlier window `i` the current one; the current one becomes the most
// recently used of the earlier ones.
void TakeEarlierWindow(ArchiveStream& s, std::size_t i) {
  Window& window = s.earlier[i];
  std::swap(s.buffer, window.bytes);
  std::swap(s.bufferStart, window.start);
  std::swap(s.bufferLength, window.length);
  std::rotate(s.earlier.begin(), s.earlier.begin() + static_cast<std::ptrdiff_t>(i),
              s.earlier.begin() + static_cast<std::ptrdiff_t>(i) + 1);
}

// The earlier window that holds `position`, or kEarlierWindows.
std::size_t EarlierWindowHolding(const ArchiveStream& s, uint64_t position) {
  for (std::size_t i = 0; i < kEarlierWindows; ++i) {
    const Window& window = s.earlier[i];
    if (position >= window.start && position < window.start + window.length) return i;
  }
  return kEarlierWindows;
}

uLong ZCALLBACK ReadStream(voidpf, voidpf stream, void* buf, uLong size) {
  ArchiveStream& s = StreamOf(stream);
  auto* target = static_cast<unsigned char*>(buf);
  uLong done = 0;
  // Reads past the end (minizip probes there on damaged archives) leave the
  // window as it is.
  while (done < size && !s.writing && s.position < s.size) {
    if (s.position >= s.bufferStart && s.position < s.bufferStart + s.bufferLength) {
      const std::size_t at = static_cast<std::size_t>(s.position - s.bufferStart);
      const std::size_t part = std::min<std::size_t>(s.bufferLength - at, size - done);
      std::memcpy(target + done, s.buffer.data() + at, part);
      done += part;
      s.position += part;
      continue;
    }
    if (const std::size_t i = EarlierWindowHolding(s, s.position); i < kEarlierWindows) {
      TakeEarlierWindow(s, i);
      continue;
    }
    std::size_t got = 0;
    if (size - done >= kBufferSize) {  // large reads bypass the window
      if (!ReadAt(s, s.position, target + done, size - done, got)) s.failed = true;
      done += got;
      s.position += got;
      break;
    }
    TakeEarlierWindow(s, kEarlierWindows - 1);  // the least recently used is read anew
    s.bufferLength = 0;
    if (!ReadAt(s, s.position, s.buffer.data(), kBufferSize, got)) s.failed = true;
    s.bufferStart = s.position;
    s.bufferLength = got;
    if (got == 0) break;
  }
  return done;
}

// Always takes every byte as far as minizip can tell (see WriteFailure).
uLong ZCALLBACK WriteStream(voidpf, voidpf stream, const void* buf, uLong size) {
  ArchiveStream& s = StreamOf(stream);
  if (!s.writing) return 0;
  if (!s.failed) Put(s, buf, size);
  s.position += size;
  s.size = std::max(s.size, s.position);
  return size;
}

ZPOS64_T ZCALLBACK TellStream(voidpf, voidpf stream) {
  return StreamOf(stream).position;
}

// minizip passes backward moves as unsigned offsets that wrap around, the way
// the C library's 64-bit seek takes them, so relative offsets are signed.
long ZCALLBACK SeekStream(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  ArchiveStream& s = StreamOf(stream);
  if (origin == ZLIB_FILEFUNC_SEEK_SET) {
    if (offset > static_cast<ZPOS64_T>(INT64_MAX)) return -1;
    s.position = offset;
    return 0;
  }
  if (origin != ZLIB_FILEFUNC_SEEK_CUR && origin != ZLIB_FILEFUNC_SEEK_END) return -1;
  const auto base = static_cast<int64_t>(origin == ZLIB_FILEFUNC_SEEK_CUR ? s.position : s.size);
  const auto move = static_cast<int64_t>(offset);
  if ((move > 0 && base > INT64_MAX - move) || (move < 0 && base + move < 0)) return -1;
  s.position = static_cast<uint64_t>(base + move);
  return 0;
}

int ZCALLBACK CloseStream(voidpf, voidpf stream) {
  const std::unique_ptr<ArchiveStream> s(&StreamOf(stream));
  const bool flushed = !s->writing || Flush(*s);
  const bool closed = s->file.Close();
  return flushed && closed && !s->failed ? 0 : -1;
}

int ZCALLBACK ErrorOfStream(voidpf, voidpf stream) {
  return StreamOf(stream).failed ? 1 : 0;
}

zlib_filefunc64_def FileFunctions(void* opaque) {
  zlib_filefunc64_def functions{};
  functions.zopen64_file = OpenStream;
  functions.zread_file = ReadStream;
  functions.zwrite_file = WriteStream;
  functions.ztell64_file = TellStream;
  functions.zseek64_file = SeekStream;
  functions.zclose_file = CloseStream;
  functions.zerror_file = ErrorOfStream;
  functions.opaque = opaque;
  return functions;
}

}  // namespace

zlib_filefunc64_def ArchiveFileFunctions(WriteFailure* writeFailure) {
  return FileFunctions(writeFailure);
}

zlib_filefunc64_def ArchiveReadFunctions(OpenedArchive* opened) { return FileFunctions(opened); }

bool ReadArchiveAt(const OpenedArchive& opened, uint64_t offset, void* target, std::size_t size) {
  if (opened.stream == nullptr) return false;
  ArchiveStream& s = StreamOf(opened.stream);
  const uint64_t position = s.position;
  s.position = offset;
  const bool read = ReadStream(nullptr, &s, target, static_cast<uLong>(size)) == size;
  s.position = position;
  return read;
}

void SetWriteStartForTests(uint64_t offset) { writeStartForTests = offset; }

}  // namespace tavrolunde::archive
