// UTF-16 text turned into UTF-8 for the Linux ports that meet it: profile
// files with a UTF-16 byte-order mark and registry texts in hex(1) form. The
// callers differ only in byte order, in whether a zero unit ends the text and
// in what a surrogate without its partner becomes, so those are the rules.
#pragma once

#include <string>
#include <string_view>

namespace tavrolunde::platform::utf16 {

enum class ByteOrder { Little, Big };

// What a surrogate unit that is half of no pair becomes.
enum class LoneSurrogate {
  Replace,      // U+FFFD
  RestoreByte,  // U+DC80..U+DCFF give back the byte 0x80..0xFF they carry
                // (how bytes that are not UTF-8 travel); the others U+FFFD
};

struct Rules {
  ByteOrder order = ByteOrder::Little;
  LoneSurrogate loneSurrogate = LoneSurrogate::Replace;
  bool endsAtZero = false;  // a zero unit ends the text; otherwise it is a NUL byte
};

// The units of `bytes` (no byte-order mark) as UTF-8; an odd last byte is dropped.
std::string ToUtf8(std::string_view bytes, Rules rules);

}  // namespace tavrolunde::platform::utf16
