// What an ArchiveHandle is: a writer or a reader, never both. Every operation
// asks for the side it needs, since a handle of the other side is a caller's
// mistake with a result code of its own.
#pragma once

#include <utility>
#include <variant>

#include "archive/zip_reader.h"
#include "archive/zip_writer.h"

namespace tavrolunde::archive {

class ArchiveHandle {
 public:
  explicit ArchiveHandle(ZipWriter writer) : side_(std::move(writer)) {}
  explicit ArchiveHandle(ZipReader reader) : side_(std::move(reader)) {}

  ZipWriter* Writer() { return std::get_if<ZipWriter>(&side_); }
  ZipReader* Reader() { return std::get_if<ZipReader>(&side_); }

 private:
  std::variant<ZipWriter, ZipReader> side_;
};

}  // namespace tavrolunde::archive
