// The one UTF-16 decoder under each caller's rules: profile files replace a
// lone surrogate and keep a zero unit; registry texts end at the zero unit and
// give back the bytes that travelled as U+DC80..U+DCFF.
#include "platform/posix/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrolunde::platform::utf16 {
namespace {

using namespace std::literals;

constexpr Rules kProfile{ByteOrder::Little, LoneSurrogate::Replace, false};
constexpr Rules kProfileBig{ByteOrder::Big, LoneSurrogate::Replace, false};
constexpr Rules kRegistry{ByteOrder::Little, LoneSurrogate::RestoreByte, true};

struct Utf16Case {
  const char* name;
  std::string bytes;
  Rules rules;
  std::string utf8;
};

class Utf16Decoding : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16Decoding, GivesTheCallersText) {
  EXPECT_EQ(ToUtf8(GetParam().bytes, GetParam().rules), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Utf16Decoding,
    ::testing::Values(
        Utf16Case{"pair", "A\0\x3D\xD8\x00\xDE"s, kProfile, "A\xF0\x9F\x98\x80"},
        Utf16Case{"big_endian", "\0A\0\xE4\xD8\x3D\xDE\x00"s, kProfileBig,
                  "A\xC3\xA4\xF0\x9F\x98\x80"},
        Utf16Case{"pair_cut_by_the_end", "A\0\x3D\xD8"s, kRegistry, "A\xEF\xBF\xBD"},
        Utf16Case{"high_without_low", "\x3D\xD8" "A\0"s, kProfile, "\xEF\xBF\xBD" "A"},
        Utf16Case{"escaped_byte_replaced", "\xE4\xDC"s, kProfile, "\xEF\xBF\xBD"},
        Utf16Case{"escaped_byte_restored", "\xE4\xDC\x80\xDC"s, kRegistry, "\xE4\x80"},
        Utf16Case{"other_low_replaced", "\x00\xDC\x00\xDF"s, kRegistry, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        Utf16Case{"high_never_restored", "\xE4\xD8"s, kRegistry, "\xEF\xBF\xBD"},
        Utf16Case{"zero_kept", "A\0\0\0B\0"s, kProfile, "A\0B"s},
        Utf16Case{"zero_ends", "A\0\0\0B\0"s, kRegistry, "A"},
        Utf16Case{"odd_byte_dropped", "A\0B"s, kProfile, "A"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrolunde::platform::utf16
