// The fixed English texts of the archive layer's result codes. The jobs show
// them unchanged in their error boxes, so they are kept exactly as users have
// always seen them, spelling included.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "archive/zip_archive.h"

namespace tavrolunde::archive {
namespace {

// A view is enough for the text: the entries below point at string literals, which live as long as
// the program.
struct ResultText {
  ZipResult code;
  std::string_view text;
};

// Searched from the front by code, not indexed, so neither the order of the rows nor gaps between
// code values matter. If a code stood here twice, the first row would win.
constexpr ResultText kResultTexts[] = {
    {ZR_OK, "Success"},
    {ZR_NODUPH, "Culdn't duplicate handle"},
    {ZR_NOFILE, "Couldn't create/open file"},
    {ZR_NOALLOC, "Failed to allocate memory"},
    {ZR_WRITE, "Error writing to file"},
    {ZR_NOTFOUND, "File not found in the zipfile"},
    {ZR_MORE, "Still more data to unzip"},
    {ZR_CORRUPT, "Zipfile is corrupt or not a zipfile"},
    {ZR_READ, "Error reading file"},
    {ZR_ARGS, "Caller: faulty arguments"},
    {ZR_NOTMMAP, "Caller: can only get memory of a memory zipfile"},
    {ZR_MEMSIZE, "Caller: not enough space allocated for memory zipfile"},
    {ZR_FAILED, "Caller: there was a previous error"},
    {ZR_ENDED, "Caller: additions to the zip have already been ended"},
    {ZR_MISSIZE, "Zip-bug: the anticipated size turned out wrong"},
    {ZR_PARTIALUNZ, "Caller: the file had already been partially unzipped"},
    {ZR_ZMODE, "Caller: mixing creation and opening of zip"},
    {ZR_NOTINITED, "Zip-bug: internal initialisation not completed"},
    {ZR_SEEK, "Zip-bug: trying to seek the unseekable"},
    {ZR_NOCHANGE, "Zip-bug: tried to change mind, but not allowed"},
    {ZR_FLATE, "Zip-bug: an internal error during flation"},
};

// Stands in for a code the table lacks, so TextOf has a text to return for every value.
constexpr std::string_view kUnknownResult = "unknown zip result code";

std::string_view TextOf(ZipResult code) {
  const auto* found = std::find_if(std::begin(kResultTexts), std::end(kResultTexts),
                                   [code](const ResultText& entry) { return entry.code == code; });
  return found != std::end(kResultTexts) ? found->text : kUnknownResult;
}

}  // namespace

// Returns the full length of the text without its terminator, however much was copied, so a result
// of `capacity` or more means the text was cut. ZR_OK with a capacity of 4 puts "Suc" and the
// terminator into the buffer and returns 7. A null buffer or zero capacity just asks for the
// length.
std::size_t ZipResultText(ZipResult code, char* buffer, std::size_t capacity) {
  const std::string_view text = TextOf(code);
  if (buffer != nullptr && capacity > 0) {
    // The check above keeps `capacity - 1` from wrapping at zero; the byte held back is for the
    // terminator.
    const std::size_t copied = std::min(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
  }
  return text.size();
}

std::string ZipResultText(ZipResult code) {
  return std::string(TextOf(code));
}

}  // namespace tavrolunde::archive
