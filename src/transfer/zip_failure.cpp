/*
 * Formats an archive result in a buffer of the caller's size and hands the trimmed text to the
 * failure box.
 */
#include "transfer/zip_failure.h"

#include <utility>

#include "feedback/job_feedback.h"

namespace tavrolunde::transfer {

std::string ShowZipResult(Session& session, archive::ZipResult result, std::size_t bufferSize,
                          const std::string& archivePath, platform::ErrorCode code) {
  std::string text(bufferSize, '\0');
  archive::ZipResultText(result, text.data(), text.size());
  // Cuts at the first NUL; the unused rest of the buffer would otherwise stay part of the string.
  text.resize(std::char_traits<char>::length(text.c_str()));
  return ShowFailureBox(session, std::move(text), archivePath, code);
}

}  // namespace tavrolunde::transfer
