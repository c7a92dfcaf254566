// The built-in list of advertising-banner and visit-counter hosts whose sites
// the report leaves out. Names are matched as plain substrings, letter case
// significant, so "ads.example.net" also catches "eu.ads.example.net:81".
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace tavrolunde::report {

inline constexpr std::size_t kAdHostSlots = 68;
inline constexpr std::size_t kAdHostSlotWidth = 25;

using AdHostSlot = char[kAdHostSlotWidth];

// The table, slot by slot: zero-terminated lower-case names, zero-filled.
std::span<const AdHostSlot, kAdHostSlots> AdHostTable();

// True when a slot's name occurs anywhere in the site text, byte for byte.
bool IsAdSite(std::string_view site);

}  // namespace tavrolunde::report
