// Profile (INI) files by the Windows rules, case by case as measured on a
// real Windows reader (numbers are those of the measurement), for both
// readers: the Linux one and the system's GetPrivateProfileStringA under Wine.
// Cases whose bytes depend on the code page are each platform's own. Every
// case is read twice: with an empty default, and with "DFLT  " to tell a found
// empty value from a missing one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/last_error.h"
#include "platform/profile_file.h"
#include "support/test_profile.h"

namespace tavrolunde::platform::profile_cases {

using namespace std::string_literals;

// Data-driven checks of GetProfileString, written once so that more than one test file can run
// them. A ProfileCase holds a file's bytes, the query put to it and the answer expected.
// CodePageFreeCases returns the shared rows, to which a test file can append its own before
// handing each row to ExpectReadAsMeasured with a folder to write in. That function writes the
// row's file and then queries it, while ExpectMissingFileGivesTheDefault needs a folder that holds
// no none.ini.
struct ProfileCase {
  const char* name;
  std::string content;
  std::string section;
  std::string key;
  // Counts the terminating NUL, so 5 leaves room for four characters: "abcdefgh" reads as "abcd"
  // in case 34.
  std::size_t bufferSize;
  std::string expected;
  // Needed because expected is "" both for an empty value (case 30, found) and for a key that is
  // not there (case 45, not found). Only the read with a non-empty default can tell them apart.
  bool found;
};

// Each letter depends only on its index, so a shorter result is always a prefix of a longer one.
// Case 33 relies on this: Alphabet(12000) read through a 10240-byte buffer must equal
// Alphabet(10239).
inline std::string Alphabet(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// Widens each byte to one little-endian unit with a zero high byte, so input is taken as code
// points up to U+00FF and not as UTF-8: the byte E4 becomes E4 00, which is U+00E4.
inline std::string Utf16Le(const std::string& ascii, bool bom = true) {
  std::string out = bom ? "\xFF\xFE" : "";
  for (unsigned char c : ascii) {
    out += static_cast<char>(c);
    out += '\0';
  }
  return out;
}

// A stands in both [S] sections and B only in the second. Cases 22 and 23 expect A to be 1 and B
// to be missing, which shows that the search ends with the first section of that name.
inline const std::string kDup = "[S]\r\nA=1\r\n[T]\r\nX=x\r\n[S]\r\nB=2\r\nA=3\r\n";
// Large enough that only case 33 is cut by it.
inline constexpr std::size_t kBuf = 10240;

// The cases that read alike whatever the code page.
inline std::vector<ProfileCase> CodePageFreeCases() {
  // Names become test names, so they must be unique and use only letters, digits and underscores.
  // Content with a NUL inside needs the s suffix, as in x4, because a plain literal would end at
  // that NUL. Cases 34 to 36 go round the buffer's limit: size 9 just holds eight letters, and
  // size 1 gives an empty text for a key that still counts as found.
  return {
    {"01_baseline_crlf", "[Sec]\r\nKey=Value\r\n", "Sec", "Key", kBuf, "Value", true},
    {"02_key_case", "[Sec]\r\nKey=Value\r\n", "Sec", "kEY", kBuf, "Value", true},
    {"03_section_case", "[Sec]\r\nKey=Value\r\n", "SEC", "Key", kBuf, "Value", true},
    {"04_spaces_around", "[S]\r\nKey   =   Value   \r\n", "S", "Key", kBuf, "Value", true},
    {"05_tabs_around", "[S]\r\nKey\t=\tValue\t\r\n", "S", "Key", kBuf, "Value", true},
    {"06_inner_spaces", "[S]\r\nK=  a  b  \r\n", "S", "K", kBuf, "a  b", true},
    {"07_double_quotes", "[S]\r\nK=\"quoted value\"\r\n", "S", "K", kBuf, "quoted value", true},
    {"08_single_quotes", "[S]\r\nK='quoted value'\r\n", "S", "K", kBuf, "quoted value", true},
    {"09_quotes_inner_spaces", "[S]\r\nK=\"  padded  \"\r\n", "S", "K", kBuf, "  padded  ", true},
    {"10_quotes_trailing", "[S]\r\nK=\"x y\"   \r\n", "S", "K", kBuf, "x y", true},
    {"11_mismatched_quotes", "[S]\r\nK=\"abc'\r\n", "S", "K", kBuf, "\"abc'", true},
    {"12_opening_quote_only", "[S]\r\nK=\"abc\r\n", "S", "K", kBuf, "\"abc", true},
    {"13_closing_quote_only", "[S]\r\nK=abc\"\r\n", "S", "K", kBuf, "abc\"", true},
    {"14_quote_in_middle", "[S]\r\nK=\"a\"b\"\r\n", "S", "K", kBuf, "a\"b", true},
    {"15_empty_quotes", "[S]\r\nK=\"\"\r\n", "S", "K", kBuf, "", true},
    {"16_single_quote_char", "[S]\r\nK=\"\r\n", "S", "K", kBuf, "\"", true},
    {"17_comment_line", "[S]\r\n;K=commented\r\nK=real\r\n", "S", "K", kBuf, "real", true},
    {"18_comment_key", "[S]\r\n;K=commented\r\n", "S", ";K", kBuf, "commented", true},
    {"19_no_inline_comment", "[S]\r\nK=val ; trailing comment\r\n", "S", "K", kBuf,
     "val ; trailing comment", true},
    {"20_hash_line", "[S]\r\n#K=hash\r\n", "S", "#K", kBuf, "hash", true},
    {"21_duplicate_key", "[S]\r\nK=first\r\nK=second\r\n", "S", "K", kBuf, "first", true},
    {"22_dup_section_first_key", kDup, "S", "A", kBuf, "1", true},
    {"23_dup_section_second_only", kDup, "S", "B", kBuf, "", false},
    {"24_key_without_equals", "[S]\r\nKeyOnly\r\n", "S", "KeyOnly", kBuf, "", false},
    {"25_spaces_in_brackets", "[ Sec ]\r\nK=v\r\n", "Sec", "K", kBuf, "v", true},
    {"26_spaced_query", "[ Sec ]\r\nK=v\r\n", " Sec ", "K", kBuf, "v", true},
    {"27_section_with_space", "[Sec Name]\r\nK=v\r\n", "Sec Name", "K", kBuf, "v", true},
    {"28_indented_header", "   [S]\r\nK=v\r\n", "S", "K", kBuf, "v", true},
    {"29_text_after_bracket", "[S] junk\r\nK=v\r\n", "S", "K", kBuf, "v", true},
    {"30_empty_value", "[S]\r\nK=\r\n", "S", "K", kBuf, "", true},
    {"31_key_inner_space", "[S]\r\nmy key = v\r\n", "S", "my key", kBuf, "v", true},
    {"32_first_equals", "[S]\r\n  key = a = b\r\n", "S", "key", kBuf, "a = b", true},
    {"33_long_value", "[S]\r\nK=" + Alphabet(12000) + "\r\n", "S", "K", kBuf, Alphabet(10239),
     true},
    {"34_small_buffer", "[S]\r\nK=abcdefgh\r\n", "S", "K", 5, "abcd", true},
    {"35_value_fills_buffer", "[S]\r\nK=abcdefgh\r\n", "S", "K", 9, "abcdefgh", true},
    {"36_buffer_of_one", "[S]\r\nK=abcdefgh\r\n", "S", "K", 1, "", true},
    {"37_no_final_newline", "[S]\r\nK=last", "S", "K", kBuf, "last", true},
    {"38_lf_only", "[S]\nK=lf\nL=2\n", "S", "K", kBuf, "lf", true},
    {"39_cr_only", "[S]\rK=cr\rL=2\r", "S", "K", kBuf, "cr", true},
    {"40_mixed_line_ends", "[S]\nK=v\r\r\n", "S", "K", kBuf, "v", true},
    {"45_missing_key", "[S]\r\nK=v\r\n", "S", "Nope", kBuf, "", false},
    {"46_missing_section", "[S]\r\nK=v\r\n", "Nope", "K", kBuf, "", false},
    {"47_key_before_sections", "K=orphan\r\n[S]\r\nX=1\r\n", "", "K", kBuf, "orphan", true},
    {"50_spaced_key_query", "[S]\r\nKey=Value\r\n", "S", " Key ", kBuf, "Value", true},
    {"51_spaces_outside_quotes", "[S]\r\nK=   \"x\"   \r\n", "S", "K", kBuf, "x", true},
    {"52_value_only_spaces", "[S]\r\nK=     \r\n", "S", "K", kBuf, "", true},
    {"53_indented_comment", "[S]\r\n   ;K=c\r\n", "S", ";K", kBuf, "c", true},
    {"54_bracket_without_close", "[S\r\nK=v\r\n", "S", "K", kBuf, "", false},
    {"55_empty_key_name", "[S]\r\n=v\r\n", "S", "", kBuf, "v", true},
    // Beyond the measured table.
    {"x3_later_section_not_searched_after_first", "[T]\r\nA=t\r\n[S]\r\nA=s\r\n", "S", "A", kBuf,
     "s", true},
    {"x4_nul_ends_value", "[S]\r\nK=ab\0cd\r\n"s, "S", "K", kBuf, "ab", true},
    {"x5_keys_of_other_section", "[T]\r\nK=t\r\n[S]\r\nX=1\r\n", "S", "K", kBuf, "", false},
  };
}

inline void ExpectReadAsMeasured(const ProfileCase& item, const std::string& folder) {
  const std::string path = folder + "/probe.ini";
  testing::WriteFileBytes(path, item.content);
  EXPECT_EQ(GetProfileString(path, item.section, item.key, "", item.bufferSize), item.expected);
  // The two trailing blanks are deliberate: the default must come back as "DFLT", so this read
  // also checks that blanks are cut from its end.
  const std::string withDefault =
      GetProfileString(path, item.section, item.key, "DFLT  ", item.bufferSize);
  if (item.found) {
    EXPECT_EQ(withDefault, item.expected);
  } else {
    // "DFLT" and its NUL take 5 bytes. A smaller buffer keeps size minus one characters, so size 3
    // would give "DF". The size must be at least 1, since the subtraction is unsigned.
    EXPECT_EQ(withDefault, item.bufferSize >= 5 ? "DFLT" : "DFLT"s.substr(0, item.bufferSize - 1));
  }
}

// Case 44: a missing file gives the default and "file not found".
inline void ExpectMissingFileGivesTheDefault(const std::string& folder) {
  // Clears any code left from earlier calls, so that the one checked below comes from the read in
  // between. That check has to stay directly after the first read, before another call can change
  // the code.
  SetLastError(0);
  EXPECT_EQ(GetProfileString(folder + "/none.ini", "S", "K", "DFLT  ", 10240), "DFLT");
  EXPECT_EQ(LastError(), ErrorFileNotFound());
  EXPECT_EQ(GetProfileString(folder + "/none.ini", "S", "K", "", 10240), "");
  // The default obeys the buffer size too: 5 bytes hold "long" and its NUL.
  EXPECT_EQ(GetProfileString(folder + "/none.ini", "S", "K", "long default", 5), "long");
}

}  // namespace tavrolunde::platform::profile_cases
