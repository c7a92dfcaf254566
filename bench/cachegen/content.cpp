// Text is built from a few thousand invented words chosen with a skew towards
// the common ones, inside the markup, code and rule shapes that fill real
// caches, which gives the 3-5 x deflate ratio of real web text.
#include "bench/cachegen/content.h"

#include <array>
#include <cmath>

namespace tavrolunde::bench {

namespace {

// Makes the random numbers, invented words and file bodies that cache entries are filled with.
// Words builds its vocabulary once from a private generator; after that each function advances the
// Random its caller passes in, so the order of calls is part of the result. The text makers append
// whole pieces until the target size is near or passed, so callers must measure the string they
// get back, while MakeBinary can hit a size exactly.
constexpr std::size_t kVocabulary = 3000;
constexpr std::array<std::string_view, 24> kSyllables = {
    "ka", "lo", "ven", "dra", "mi", "sel", "tor", "ane", "bru", "ost", "qui", "rel",
    "fa", "nu", "gar", "pe", "hil", "wen", "sto", "ur", "by", "marr", "ix", "el"};
constexpr std::array<std::string_view, 12> kCssProperties = {
    "margin", "padding", "color", "background-color", "font-size", "line-height",
    "border", "display", "width", "max-width", "text-align", "font-weight"};
constexpr std::array<std::string_view, 10> kCssValues = {
    "0", "auto", "1.5em", "12px", "#2a3b4c", "#fafafa", "block", "inline-block", "100%", "bold"};
// Slots are one letter between braces. The ordinary braces of the code come through unchanged,
// because AppendShape wants a closing brace exactly two characters on: in "{};" that place holds
// the semicolon.
constexpr std::array<std::string_view, 8> kJsShapes = {
    "  var {a} = document.getElementById('{b}');\n",
    "  if ({a} && {a}.length > {n}) { {b}.push({a}[{n}]); }\n",
    "  for (var i = 0; i < {a}.length; i++) { {b}({a}[i], i); }\n",
    "  return {a}.{b}({n}) || null;\n",
    "  {a}.addEventListener('click', function (event) { {b}(event, {n}); });\n",
    "  var {a} = '{b} {a}';\n",
    "  window.{a} = window.{a} || {};\n",
    "  {a}.style.{b} = '{n}px';\n"};

// A slot with a letter other than a, b or n adds nothing to the output. The bound on i + 2 keeps a
// brace near the end of the shape from reading past it.
void AppendShape(std::string& out, std::string_view shape, std::string_view a, std::string_view b,
                 uint64_t n) {
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == '{' && i + 2 < shape.size() && shape[i + 2] == '}') {
      const char slot = shape[i + 1];
      if (slot == 'a') out += a;
      if (slot == 'b') out += b;
      if (slot == 'n') out += std::to_string(n);
      i += 2;
    } else {
      out += shape[i];
    }
  }
}

// The targets are fixed per site but the link texts are drawn anew for each page, one word per
// path.
void AppendMenu(std::string& out, const PageLinks& links, const Words& words, Random& random) {
  out += "<div class=\"menu\"><ul>\n";
  for (const std::string& path : links.paths) {
    out += "<li><a href=\"" + links.site + path + "\">" + words.Capitalised(random) + "</a></li>\n";
  }
  out += "</ul></div>\n";
}

}  // namespace

// The state moves by an odd constant and wraps at 64 bits, so it passes through all 2^64 values
// before repeating. The shifts and multiplications only mix the returned copy and never feed back
// into the state.
uint64_t Random::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The top 53 bits over 2^53 give a number in [0, 1) that a double holds exactly. The result is low
// * (high / low)^unit, so 1024 to 4096 with a unit of 0.5 gives about 2048, not the midpoint 2560.
// Low must be above zero for the logarithm.
std::size_t Random::LogBetween(std::size_t low, std::size_t high) {
  const double unit = static_cast<double>(Next() >> 11) / 9007199254740992.0;
  const double value = std::exp(std::log(static_cast<double>(low)) +
                                unit * std::log(static_cast<double>(high) / static_cast<double>(low)));
  return static_cast<std::size_t>(value);
}

// Words have one to three syllables and are not checked for repeats, so code that needs unique
// names must see to that itself.
Words::Words(uint64_t seed) {
  Random random(seed);
  words_.reserve(kVocabulary);
  while (words_.size() < kVocabulary) {
    std::string word;
    const uint64_t syllables = 1 + random.Below(3);
    for (uint64_t s = 0; s < syllables; ++s) word += kSyllables[random.Below(kSyllables.size())];
    words_.push_back(std::move(word));
  }
}

std::string_view Words::Any(Random& random) const {
  // The square of a uniform number favours small indexes: a few words are common.
  const double unit = static_cast<double>(random.Below(1u << 20)) / (1u << 20);
  // A draw below 0.1 lands below 0.01 * 3000 = 30, so a tenth of all picks share the first 30
  // words. The view points into the vocabulary and must not outlive it.
  return words_[static_cast<std::size_t>(unit * unit * static_cast<double>(words_.size()))];
}

std::string Words::Capitalised(Random& random) const {
  std::string word(Any(random));
  if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 32);
  return word;
}

// Gives 7 to 20 words, the capitalised one included, and a question mark one time in eight. The
// trailing space lets sentences be joined as they are.
std::string Words::Sentence(Random& random) const {
  std::string sentence = Capitalised(random);
  const uint64_t length = 6 + random.Below(14);
  for (uint64_t w = 0; w < length; ++w) {
    sentence += ' ';
    sentence += Any(random);
  }
  sentence += random.Below(8) ? ". " : "? ";
  return sentence;
}

// The head and the menu are written whatever the size, so a very small target is exceeded.
std::string MakePage(Random& random, const Words& words, std::string_view title,
                     const PageLinks& links, std::size_t size) {
  std::string out;
  out.reserve(size + 512);
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  out += title;
  out += "</title>\n<link rel=\"stylesheet\" href=\"" + links.site + links.styleSheet + "\">\n";
  out += "<script src=\"" + links.site + links.script + "\"></script>\n</head>\n<body>\n";
  AppendMenu(out, links, words, random);
  // The 24 bytes leave room for the closing tags, 5 for the paragraph and 16 for body and html.
  // The test is repeated before each sentence, so a long paragraph cannot run far past the target.
  while (out.size() + 24 < size) {
    out += random.Below(6) ? "<p>" : "<h2>" + words.Capitalised(random) + "</h2>\n<p>";
    const uint64_t sentences = 2 + random.Below(5);
    for (uint64_t s = 0; s < sentences && out.size() + 24 < size; ++s) out += words.Sentence(random);
    out += "</p>\n";
  }
  out += "</body>\n</html>\n";
  return out;
}

std::string MakeScript(Random& random, const Words& words, std::size_t size) {
  std::string out = "(function () {\n  'use strict';\n";
  out.reserve(size + 256);
  // Tested only between functions, so the last one, with 2 to 9 lines in its body, may carry the
  // script past its size. The 8 bytes cover the closing line.
  while (out.size() + 8 < size) {
    out += "function " + std::string(words.Any(random)) + "_" + std::string(words.Any(random)) +
           "(" + std::string(words.Any(random)) + ") {\n";
    const uint64_t lines = 2 + random.Below(8);
    for (uint64_t l = 0; l < lines; ++l) {
      AppendShape(out, kJsShapes[random.Below(kJsShapes.size())], words.Any(random),
                  words.Any(random), random.Below(200));
    }
    out += "}\n";
  }
  out += "})();\n";
  return out;
}

std::string MakeStyleSheet(Random& random, const Words& words, std::size_t size) {
  std::string out;
  out.reserve(size + 256);
  while (out.size() < size) {
    out += "." + std::string(words.Any(random)) + " ." + std::string(words.Any(random)) + " {\n";
    const uint64_t rules = 1 + random.Below(6);
    for (uint64_t r = 0; r < rules; ++r) {
      // Property and value are drawn separately, so a pair need not make sense as CSS; only the
      // shape of the text counts.
      out += "  " + std::string(kCssProperties[random.Below(kCssProperties.size())]) + ": " +
             std::string(kCssValues[random.Below(kCssValues.size())]) + ";\n";
    }
    out += "}\n";
  }
  return out;
}

// The result is exactly `size` long, or just the magic if that is longer. Each draw fills eight
// bytes, lowest first by shifting, so the byte order of the machine plays no part. With a magic of
// 6 and a size of 20, the second draw fills only the last 6 bytes.
std::string MakeBinary(Random& random, std::string_view magic, std::size_t size) {
  std::string out(magic);
  out.resize(std::max(size, magic.size()));
  for (std::size_t i = magic.size(); i < out.size(); i += 8) {
    uint64_t bits = random.Next();
    for (std::size_t b = 0; b < 8 && i + b < out.size(); ++b, bits >>= 8) {
      out[i + b] = static_cast<char>(bits & 0xFF);
    }
  }
  return out;
}

}  // namespace tavrolunde::bench
