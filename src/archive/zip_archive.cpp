// The eight operations of the archive layer: they check the handle and the
// arguments, then hand over to the writer or the reader. Entry lookup walks the
// central directory itself rather than through minizip's locate call, which
// truncates stored names to 255 characters and could match a longer name.
#include "archive/zip_archive.h"

#include <algorithm>

#include "archive/archive_handle.h"
#include "archive/zip_extract.h"
#include "text/ascii.h"

namespace tavrolunde::archive {
namespace {

// Compared with the byte length of the wanted name: 255 is still searched for, 256 is not.
constexpr std::size_t kMaxSearchedName = 255;

// Whole names are compared and slashes are not converted, so the wanted name must be spelled with
// the separators the record holds.
bool NamesMatch(std::string_view stored, std::string_view wanted, bool ignoreCase) {
  if (!ignoreCase) return stored == wanted;
  return ascii::EqualsIgnoringCase(stored, wanted);
}

void FillEntryInfo(int index, const CentralRecord& record, EntryInfo& info) {
  info.index = index;
  info.name = record.name;
  info.attributes = WindowsAttributesOf(record);
  // The record carries one time, which stands in for all three.
  info.accessTime = info.createTime = info.modifyTime = record.modified;
  info.compressedSize = static_cast<int64_t>(record.compressedSize);
  info.uncompressedSize = static_cast<int64_t>(record.uncompressedSize);
}

// Shared by FindEntry and GetEntryInfo. The info is cleared first and filled only after every
// check has passed, so a failure leaves it with index -1 and no stale fields from an earlier call.
ZipResult DescribeEntry(ZipReader& reader, int index, EntryInfo& info) {
  info = EntryInfo{};
  if (index == -1) {
    info.index = reader.EntryCount();
    return ZR_OK;
  }
  // An archive of 3 entries accepts 0 to 2; -1 was answered above with the count.
  if (index < -1 || index >= reader.EntryCount()) return ZR_ARGS;
  CentralRecord record;
  // Seeking would end an extraction that is still delivering this entry in pieces, so the record
  // is read again without moving the reader.
  if (reader.Open().index == index) {
    // Its local header was checked when its data were opened; leave it open.
    if (!reader.ReadRecord(record)) return ZR_CORRUPT;
  } else {
    if (!reader.SeekEntry(index) || !reader.ReadRecord(record)) return ZR_CORRUPT;
    // Needs the central record just read, since the local header is compared with it.
    if (const ZipResult local = reader.CheckLocalHeader(record); local != ZR_OK) return local;
  }
  FillEntryInfo(index, record, info);
  return ZR_OK;
}

}  // namespace

// A deleter can't return a result, so code that must know whether the central directory was
// written has to call CloseArchive instead of letting the handle go out of scope.
void ArchiveCloser::operator()(ArchiveHandle* handle) const {
  delete handle;
}

Archive CreateArchive(const std::string& path, std::size_t length, Kind kind) {
  if (kind != KindFile || length != 0) return nullptr;
  std::optional<ZipWriter> writer = ZipWriter::Create(path);
  if (!writer) return nullptr;
  // The writer is moved into the handle, which owns it from here on.
  return Archive(new ArchiveHandle(std::move(*writer)));
}

ZipResult AddEntry(ArchiveHandle* archive, std::string_view name, const void* source, std::size_t length,
                   Kind kind) {
  if (archive == nullptr) return ZR_ARGS;
  ZipWriter* writer = archive->Writer();
  // The mode is tested before the other arguments, so a reader gets ZR_ZMODE even when the name or
  // source is also bad.
  if (writer == nullptr) return ZR_ZMODE;
  return writer->Add(name, source, length, kind);
}

// Taking the handle by value hands over ownership: it is destroyed when the call ends, after
// Finish has produced its result, and on failure too. A failed close therefore can't be retried.
ZipResult CloseArchive(Archive archive) {
  if (!archive) return ZR_ARGS;
  ZipWriter* writer = archive->Writer();
  return writer != nullptr ? writer->Finish() : ZR_OK;
}

Archive OpenArchive(const std::string& path, std::size_t length, Kind kind) {
  if (kind != KindFile || length != 0) return nullptr;
  // A damaged directory doesn't fail here; callers tell such files apart with IsZipFile or
  // ShapeOf.
  std::optional<ZipReader> reader = ZipReader::Open(path);
  if (!reader) return nullptr;
  return Archive(new ArchiveHandle(std::move(*reader)));
}

bool IsZipFile(ArchiveHandle* archive) {
  const ZipReader* reader = archive ? archive->Reader() : nullptr;
  // A null handle also counts as true, so this is no test for whether opening succeeded.
  return reader == nullptr || reader->HasDirectory();
}

ArchiveShape ShapeOf(ArchiveHandle* archive) {
  ZipReader* reader = archive ? archive->Reader() : nullptr;
  // A null handle or a writer gives Whole, as there is no file being read to find fault with.
  return reader == nullptr ? ArchiveShape::Whole : reader->Shape();
}

bool EndRecordsAgree(ArchiveHandle* archive) {
  ZipReader* reader = archive ? archive->Reader() : nullptr;
  // Unlike the two queries above, a null handle gives false here.
  return reader != nullptr && reader->EndAgrees(static_cast<uint64_t>(reader->EntryCount()));
}

ZipResult FindEntry(ArchiveHandle* archive, std::string_view name, bool ignoreCase, int& index,
                    EntryInfo& info) {
  // Both outputs are reset before any check, so every early return leaves index -1 and cleared
  // info.
  index = -1;
  info = EntryInfo{};
  if (archive == nullptr) return ZR_ARGS;
  ZipReader* reader = archive->Reader();
  if (reader == nullptr) return ZR_ZMODE;
  // An overlong name skips the walk entirely, which also leaves an open extraction undisturbed.
  if (name.size() <= kMaxSearchedName) {
    CentralRecord record;
    for (int k = 0; k < reader->EntryCount(); ++k) {
      // An unreadable record ends the walk, because later entries are reached by stepping over
      // this one; the result is then ZR_NOTFOUND, not ZR_CORRUPT.
      if (!reader->SeekEntry(k) || !reader->ReadRecord(record)) break;
      if (NamesMatch(record.name, name, ignoreCase)) {
        // Set before the entry is described: if its local header proves bad, the caller gets the
        // error together with the matching index, while info stays cleared. With duplicate names
        // the lowest index wins.
        index = k;
        return DescribeEntry(*reader, k, info);
      }
    }
  }
  return ZR_NOTFOUND;
}

ZipResult GetEntryInfo(ArchiveHandle* archive, int index, EntryInfo& info) {
  if (archive == nullptr) return ZR_ARGS;
  ZipReader* reader = archive->Reader();
  if (reader == nullptr) return ZR_ZMODE;
  // The index goes on unchecked, since DescribeEntry handles both -1 and the range.
  return DescribeEntry(*reader, index, info);
}

ZipResult ExtractEntry(ArchiveHandle* archive, int index, void* target, std::size_t capacity, Kind kind) {
  if (archive == nullptr) return ZR_ARGS;
  ZipReader* reader = archive->Reader();
  if (reader == nullptr) return ZR_ZMODE;
  if (kind == KindMemory) return ExtractToMemory(*reader, index, target, capacity);
  // For a file the target is read as a NUL-terminated path, and capacity is ignored.
  if (kind == KindFile) return ExtractToFile(*reader, index, static_cast<const char*>(target));
  return ZR_ARGS;
}

ZipResult TestEntry(ArchiveHandle* archive, int index, uint64_t& delivered) {
  bool overran = false;
  return TestEntry(archive, index, delivered, overran);
}

ZipResult TestEntry(ArchiveHandle* archive, int index, uint64_t& delivered, bool& overran) {
  // Cleared ahead of the handle checks, so a refused call reports 0 bytes and no overrun instead
  // of the caller's old values.
  delivered = 0;
  overran = false;
  if (archive == nullptr) return ZR_ARGS;
  ZipReader* reader = archive->Reader();
  if (reader == nullptr) return ZR_ZMODE;
  return TestEntryData(*reader, index, delivered, overran);
}

}  // namespace tavrolunde::archive
