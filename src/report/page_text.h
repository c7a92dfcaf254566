// The text of a cached page as the program shows it: in the character set the
// page declares (its HTTP Content-Type, else its <meta> charset, else UTF-8
// when the bytes are UTF-8, else the system's legacy 8-bit set) turned into
// UTF-8, and, where the text leaves markup, with its character references read.
#pragma once

#include <string>
#include <string_view>

namespace tavrolunde::report {

// The charset parameter of the headers' Content-Type line ("" when none).
std::string HeaderCharset(std::string_view headers);

// The charset a <meta charset> or <meta http-equiv="Content-Type"> tag in the
// page's bytes names ("" when none does); the first such tag counts.
std::string MetaCharset(std::string_view page);

// The bytes as UTF-8, read in the declared character set ("" for none).
std::string PageTextAsUtf8(std::string_view bytes, std::string_view declaredCharset);

// The length of the character reference ("&amp;", "&#228;", "&#xE4;") that
// `text` begins with, or 0 when it begins with none.
std::size_t CharacterReferenceLength(std::string_view text);

// Markup text as plain text: the references to the characters HTML escapes
// ("&amp;", "&lt;", "&gt;", "&quot;", "&apos;"), "&nbsp;" (as a plain space)
// and numeric references are read; other text stays as it is.
std::string DecodeCharacterReferences(std::string_view text);

}  // namespace tavrolunde::report
