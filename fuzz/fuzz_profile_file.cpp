// The profile-file reader on arbitrary file contents (any encoding, any line
// ends), asked for a key of a language file and for the first name the input
// itself holds, with a small and a large buffer.
#include <cstdlib>

#include "fuzz_support.h"
#include "platform/profile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace tavrolunde;
  const std::string_view input = fuzzing::AsText(data, size);
  const std::string path = fuzzing::WriteScratchFile("language.lng", input);

  const std::string value = platform::GetProfileString(path, "Tavrolunde", "Error", "Error  ", 10240);
  if (value.size() >= 10240) std::abort();
  const std::size_t equals = input.find('=');
  const std::string_view key = input.substr(0, std::min<std::size_t>(equals, 64));
  const std::string shortValue = platform::GetProfileString(path, "", key, "", 8);
  if (shortValue.size() >= 8) std::abort();
  platform::GetProfileString(path, " tavrolunde ", key, "x", 0);
  return 0;
}
