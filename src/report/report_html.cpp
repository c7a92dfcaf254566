// Escaping and line filling for the report. A cut always falls between whole
// characters of the escaped text, so a shortened line is still well-formed
// markup and no attribute is ever left open.
#include "report/report_html.h"

#include <algorithm>
#include <vector>

#include "report/page_text.h"

namespace tavrolunde::report {

namespace {

// One unit of the text at `at`: a character reference already there is kept
// whole, a UTF-8 sequence is never split, and the characters markup gives a
// meaning to are replaced.
struct Unit {
  std::string_view escaped;
  std::size_t rawLength;
};

std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  std::size_t k = 1;
  while (k < length && at + k < text.size() && (static_cast<unsigned char>(text[at + k]) & 0xC0) == 0x80) ++k;
  return k;
}

Unit UnitAt(std::string_view text, std::size_t at) {
  switch (text[at]) {
    case '<': return {"&lt;", 1};
    case '>': return {"&gt;", 1};
    case '"': return {"&quot;", 1};
    case '&': {
      const std::size_t reference = CharacterReferenceLength(text.substr(at));
      return reference ? Unit{text.substr(at, reference), reference} : Unit{"&amp;", 1};
    }
    default: {
      const std::size_t length = Utf8SequenceLength(text, at);
      return {text.substr(at, length), length};
    }
  }
}

std::size_t EscapedLength(std::string_view text) {
  std::size_t length = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Unit unit = UnitAt(text, at);
    length += unit.escaped.size();
    at += unit.rawLength;
  }
  return length;
}

// Appends the escaped text, stopping before the first unit whose escaped
// form would take it past `budget` bytes.
void AppendEscaped(std::string& out, std::string_view text, std::size_t budget) {
  std::size_t used = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Unit unit = UnitAt(text, at);
    if (used + unit.escaped.size() > budget) return;
    used += unit.escaped.size();
    out.append(unit.escaped);
    at += unit.rawLength;
  }
}

// The text up to its first zero byte, cut to its size between two UTF-8
// characters.
std::string_view PrepareRaw(const Insert& insert) {
  std::string_view text = insert.text;
  const std::size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  if (text.size() <= insert.maxBytes) return text;
  std::size_t cut = insert.maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

// Shares `room` bytes among texts of the given escaped lengths: texts shorter
// than an equal share keep all they need; the others get one common cap, so
// the same text inserted twice is cut the same way.
std::vector<std::size_t> ShareRoom(const std::vector<std::size_t>& lengths, std::size_t room) {
  std::vector<std::size_t> sorted = lengths;
  std::sort(sorted.begin(), sorted.end());
  std::size_t cap = room;
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    const std::size_t left = sorted.size() - k;
    if (sorted[k] * left > room) {
      cap = room / left;
      break;
    }
    room -= sorted[k];
  }
  std::vector<std::size_t> budgets;
  for (std::size_t length : lengths) budgets.push_back(std::min(length, cap));
  return budgets;
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped(out, text, EscapedLength(text));
  return out;
}

std::string FormatLine(std::string_view lineTemplate, std::initializer_list<Insert> inserts) {
  std::vector<std::string_view> texts;
  std::vector<std::size_t> lengths;
  std::size_t total = lineTemplate.size() - 2 * inserts.size();
  for (const Insert& insert : inserts) {
    texts.push_back(PrepareRaw(insert));
    lengths.push_back(EscapedLength(texts.back()));
    total += lengths.back();
  }
  const std::size_t fixed = lineTemplate.size() - 2 * inserts.size();
  const std::vector<std::size_t> budgets =
      total <= kMaxLineText ? lengths : ShareRoom(lengths, kMaxLineText - fixed);

  std::string line;
  line.reserve(std::min(total, kMaxLineText));
  std::size_t next = 0;
  std::size_t from = 0;
  for (std::size_t at = lineTemplate.find("%s"); at != std::string_view::npos && next < texts.size();
       at = lineTemplate.find("%s", from)) {
    line.append(lineTemplate.substr(from, at - from));
    AppendEscaped(line, texts[next], budgets[next]);
    ++next;
    from = at + 2;
  }
  line.append(lineTemplate.substr(from));
  return line;
}

}  // namespace tavrolunde::report
