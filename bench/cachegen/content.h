// Made-up but realistic cache contents: page, script and style-sheet text that
// compresses about as real web text does, and picture and media bytes that do
// not compress at all. Every byte follows from the seed, on every machine, so
// two runs of the generator give the same cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrolunde::bench {

// splitmix64: small, fast, and the same sequence everywhere (the standard
// library's distributions are not).
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // Uniform in [0, bound).
  uint64_t Below(uint64_t bound) { return bound ? Next() % bound : 0; }
  // Spread evenly on a log scale between the two, as file sizes are.
  std::size_t LogBetween(std::size_t low, std::size_t high);

 private:
  uint64_t state_;
};

// A vocabulary of invented words; the first ones are used most, as in prose.
class Words {
 public:
  explicit Words(uint64_t seed);
  std::string_view Any(Random& random) const;
  std::string Capitalised(Random& random) const;
  std::string Sentence(Random& random) const;

 private:
  std::vector<std::string> words_;
};

struct PageLinks {
  std::string site;  // "http://www.name.example"
  std::vector<std::string> paths;  // other pages of the site, for the menu
  std::string styleSheet;
  std::string script;
};

// An HTML page of about `size` bytes titled `title`.
std::string MakePage(Random& random, const Words& words, std::string_view title,
                     const PageLinks& links, std::size_t size);
std::string MakeScript(Random& random, const Words& words, std::size_t size);
std::string MakeStyleSheet(Random& random, const Words& words, std::size_t size);
// `magic` followed by random bytes up to `size`.
std::string MakeBinary(Random& random, std::string_view magic, std::size_t size);

}  // namespace tavrolunde::bench
