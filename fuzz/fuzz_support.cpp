// The scratch folder lives as long as the fuzzing process; libFuzzer ends by
// exit(), so a static owner removes it on every normal end.
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/temp_file.h"

namespace tavrolunde::fuzzing {
namespace {

class Scratch {
 public:
  Scratch() {
    std::string pattern = platform::TempDirectory() + "tavrolunde-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~Scratch() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

const std::string& ScratchFolder() {
  static const Scratch scratch;
  return scratch.Path();
}

std::string WriteScratchFile(std::string_view name, std::string_view bytes) {
  const std::string path = ScratchFolder() + "/" + std::string(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) std::abort();
  return path;
}

std::pair<std::string_view, std::string_view> SplitInTwo(std::string_view input) {
  const std::size_t mark = input.find("\n--\n");
  if (mark == std::string_view::npos) return {input, {}};
  return {input.substr(0, mark), input.substr(mark + 4)};
}

}  // namespace tavrolunde::fuzzing
