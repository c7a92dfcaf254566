// The disk cache's "pickle": a 4-byte little-endian payload size, then the
// payload, in which every field starts on a 4-byte boundary and is padded with
// zeros to it. Strings are an int32 length, the bytes and the padding. The
// reader never trusts a length: every read is checked against what is left.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrolunde::platform::chromium {

class PickleWriter {
 public:
  PickleWriter() : bytes_(4, '\0') {}
  void Int32(int32_t value) { Raw(&value, 4); }
  void UInt32(uint32_t value) { Raw(&value, 4); }
  void Int64(int64_t value) { Raw(&value, 8); }
  void UInt16(uint16_t value) { Raw(&value, 2); }
  void String(std::string_view text);
  void Bytes(std::string_view bytes) { Raw(bytes.data(), bytes.size()); }
  // The pickle with its payload size in front.
  std::string Finish();

 private:
  void Raw(const void* data, std::size_t size);
  std::string bytes_;
};

class PickleReader {
 public:
  // False when `pickle` is shorter than its size field or its size does not
  // match what follows it.
  bool Open(std::string_view pickle);
  bool Int32(int32_t& value);
  bool UInt32(uint32_t& value);
  bool Int64(int64_t& value);
  bool UInt16(uint16_t& value);
  bool String(std::string& text);
  bool Bytes(std::size_t size, std::string& bytes);
  bool AtEnd() const { return rest_.empty(); }

 private:
  bool Raw(void* data, std::size_t size);
  bool Take(std::size_t size, std::string_view& field);
  std::string_view rest_;
};

}  // namespace tavrolunde::platform::chromium
