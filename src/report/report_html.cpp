// Escaping and line filling for the report. A cut always falls between whole
// characters of the escaped text, so a shortened line is still well-formed
// markup and no attribute is ever left open.
#include "report/report_html.h"

#include <algorithm>
#include <vector>

namespace tavrolunde::report {

namespace {

std::string_view Reference(char c) {
  switch (c) {
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    default:
      return {};
  }
}

std::size_t EscapedLength(std::string_view text) {
  std::size_t length = 0;
  for (char c : text) {
    const std::string_view reference = Reference(c);
    length += reference.empty() ? 1 : reference.size();
  }
  return length;
}

// Appends the escaped text, stopping before the first character whose escaped
// form would take it past `budget` bytes.
void AppendEscaped(std::string& out, std::string_view text, std::size_t budget) {
  std::size_t used = 0;
  for (char c : text) {
    const std::string_view reference = Reference(c);
    const std::size_t size = reference.empty() ? 1 : reference.size();
    if (used + size > budget) return;
    used += size;
    if (reference.empty()) {
      out.push_back(c);
    } else {
      out.append(reference);
    }
  }
}

std::string_view PrepareRaw(const Insert& insert) {
  std::string_view text = insert.text;
  const std::size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  return text.substr(0, std::min(text.size(), insert.maxBytes));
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
