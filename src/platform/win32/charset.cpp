// Character sets through the system's code pages: a page's label names a code
// page, whose text MultiByteToWideChar reads and WideCharToMultiByte writes
// as UTF-8.
#include "platform/charset.h"

#include <windows.h>

#include "text/ascii.h"

namespace tavrolunde::platform {

namespace {

struct Label {
  std::string_view name;
  UINT codePage;
};

// Labels as pages write them, lower case; "windows-N", "cpN" and
// "iso-8859-N" are read by rule.
constexpr Label kLabels[] = {
    {"utf-8", CP_UTF8},       {"utf8", CP_UTF8},         {"shift_jis", 932},   {"shift-jis", 932},
    {"sjis", 932},            {"x-sjis", 932},           {"ms_kanji", 932},    {"euc-jp", 20932},
    {"gbk", 936},             {"gb2312", 936},           {"gb18030", 54936},   {"big5", 950},
    {"euc-kr", 949},          {"ks_c_5601-1987", 949},   {"koi8-r", 20866},    {"koi8-u", 21866},
    {"us-ascii", 1252},       {"ascii", 1252},           {"latin1", 1252},     {"iso-2022-jp", 50220},
    {"macintosh", 10000},     {"tis-620", 874},          {"iso-8859-11", 874},
};

UINT Number(std::string_view digits) {
  UINT value = 0;
  if (digits.empty() || digits.size() > 5) return 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<UINT>(c - '0');
  }
  return value;
}

UINT CodePageOf(std::string_view charset) {
  const std::string name = ascii::Lowercased(charset);
  for (const Label& label : kLabels) {
    if (name == label.name) return label.codePage;
  }
  for (std::string_view prefix : {"windows-", "cp", "x-cp"}) {
    if (name.starts_with(prefix)) return Number(std::string_view(name).substr(prefix.size()));
  }
  if (name.starts_with("iso-8859-") || name.starts_with("iso8859-")) {
    const UINT part = Number(std::string_view(name).substr(name.find('-', 4) + 1));
    // Pages that say Latin-1 are written in its superset, as browsers read them.
    if (part == 1) return 1252;
    return part >= 2 && part <= 16 ? 28590 + part : 0;
  }
  return 0;
}

}  // namespace

std::optional<std::string> ConvertToUtf8(std::string_view bytes, std::string_view charset) {
  const UINT codePage = CodePageOf(charset);
  if (codePage == 0 || !::IsValidCodePage(codePage)) return std::nullopt;
  if (bytes.empty()) return std::string();
  const int size = static_cast<int>(bytes.size());
  const int wideLength = ::MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  if (wideLength <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  ::MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), wideLength);
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, out.data(), length, nullptr, nullptr);
  return out;
}

std::string LegacyCharsetName() {
  // The program runs with UTF-8 as its own code page (its manifest); the
  // system's ANSI code page is the one of the system's locale.
  wchar_t digits[8] = {};
  if (::GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, digits, 8) <= 0) {
    return "windows-1252";
  }
  std::string page;
  for (const wchar_t* c = digits; *c; ++c) page += static_cast<char>(*c);
  return page == "0" || page.empty() ? "windows-1252" : "cp" + page;
}

}  // namespace tavrolunde::platform
