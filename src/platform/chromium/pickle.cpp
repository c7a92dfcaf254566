// Pickle fields as the disk cache lays them out; see pickle.h. All integers
// are little-endian, as on every machine the cache is written on.
#include "platform/chromium/pickle.h"

#include <bit>
#include <cstring>

namespace tavrolunde::platform::chromium {

// Integers are copied with memcpy and no bytes are swapped, so a big-endian build would write and
// accept wrong fields; this stops it from compiling.
static_assert(std::endian::native == std::endian::little);

namespace {

// Rounds up to a multiple of 4: 5 gives 8, while 0 and 8 stay as they are.
constexpr std::size_t Padded(std::size_t size) { return (size + 3) & ~std::size_t{3}; }

}  // namespace

void PickleWriter::Raw(const void* data, std::size_t size) {
  bytes_.append(static_cast<const char*>(data), size);
  bytes_.append(Padded(size) - size, '\0');
}

void PickleWriter::String(std::string_view text) {
  Int32(static_cast<int32_t>(text.size()));
  Raw(text.data(), text.size());
}

// Fills in the 4 bytes the constructor set aside, which the size itself excludes. The buffer is
// moved out, so a writer serves for one pickle.
std::string PickleWriter::Finish() {
  const auto payload = static_cast<uint32_t>(bytes_.size() - 4);
  std::memcpy(bytes_.data(), &payload, 4);
  return std::move(bytes_);
}

bool PickleReader::Open(std::string_view pickle) {
  uint32_t payload = 0;
  if (pickle.size() < 4) return false;
  std::memcpy(&payload, pickle.data(), 4);
  if (payload != pickle.size() - 4) return false;
  rest_ = pickle.substr(4);
  return true;
}

bool PickleReader::Take(std::size_t size, std::string_view& field) {
  // The unpadded test must come first: a size within 2 of the type's maximum wraps to 0 in Padded
  // and would pass the second test alone. The padding must be there too, so a 5-byte field needs 8
  // bytes left. A failed take consumes nothing.
  if (size > rest_.size() || Padded(size) > rest_.size()) return false;
  field = rest_.substr(0, size);
  rest_.remove_prefix(Padded(size));
  return true;
}

bool PickleReader::Raw(void* data, std::size_t size) {
  std::string_view field;
  if (!Take(size, field)) return false;
  std::memcpy(data, field.data(), size);
  return true;
}

bool PickleReader::Int32(int32_t& value) { return Raw(&value, 4); }
bool PickleReader::UInt32(uint32_t& value) { return Raw(&value, 4); }
bool PickleReader::Int64(int64_t& value) { return Raw(&value, 8); }
bool PickleReader::UInt16(uint16_t& value) { return Raw(&value, 2); }

bool PickleReader::String(std::string& text) {
  int32_t length = 0;
  // A negative length would become a huge size in the cast below.
  if (!Int32(length) || length < 0) return false;
  return Bytes(static_cast<std::size_t>(length), text);
}

bool PickleReader::Bytes(std::size_t size, std::string& bytes) {
  std::string_view field;
  if (!Take(size, field)) return false;
  bytes.assign(field);
  return true;
}

}  // namespace tavrolunde::platform::chromium
