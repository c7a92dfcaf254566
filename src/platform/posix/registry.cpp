// The registry of the current user on Linux: a settings.reg file in the text
// form a registry export has, so a user can read and edit it. Saving reads,
// changes and rewrites the whole file under a lock, through a temporary file,
// fsync and rename, so a reader sees the old file or the new one, never half.
// A file that does not parse gives no values and is kept aside on the next
// save rather than overwritten.
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/file.h"
#include "platform/last_error.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/plain_file_text.h"
#include "platform/posix/profile_paths.h"
#include "platform/posix/registry_text.h"
#include "platform/posix/stores.h"

namespace tavrolunde::platform {

namespace {

constexpr const char* kRootKey = "HKEY_CURRENT_USER\\";
// A few values of a few hundred bytes; far more is no settings file of ours.
constexpr std::size_t kMaxSettingsBytes = 1 << 20;

enum class FileState { Missing, Damaged, Read };

// Anything but a plain file within the size limit counts as damaged: it
// gives the defaults and is moved aside at the next save.
FileState ReadSettings(const std::string& path, std::vector<registry_text::Key>& keys) {
  const std::optional<std::string> text = ReadPlainFileText(path, kMaxSettingsBytes);
  if (!text) return LastError() == ErrorFileNotFound() ? FileState::Missing : FileState::Damaged;
  auto parsed = registry_text::Parse(*text);
  if (!parsed) return FileState::Damaged;
  keys = std::move(*parsed);
  return FileState::Read;
}

bool WriteAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

class SettingsFile : public Registry {
 public:
  explicit SettingsFile(std::string path) : path_(std::move(path)) {
    const std::size_t slash = path_.rfind('/');
    folder_ = slash == std::string::npos ? "." : path_.substr(0, slash == 0 ? 1 : slash);
  }

  void SaveText(std::string_view subKey, std::string_view name, std::string_view text) override {
    Save(subKey, name, registry_text::TextData(text));
  }
  void SaveNumber(std::string_view subKey, std::string_view name, uint32_t number) override {
    Save(subKey, name, registry_text::NumberData(number));
  }
  std::optional<std::string> LoadText(std::string_view subKey, std::string_view name) override {
    const auto data = Find(subKey, name);
    return data ? registry_text::TextOf(*data) : std::nullopt;
  }
  std::optional<uint32_t> LoadNumber(std::string_view subKey, std::string_view name) override {
    const auto data = Find(subKey, name);
    return data ? registry_text::NumberOf(*data) : std::nullopt;
  }

 private:
  // Read anew every time: another process may have saved since.
  std::optional<std::string> Find(std::string_view subKey, std::string_view name) const {
    std::vector<registry_text::Key> keys;
    if (ReadSettings(path_, keys) != FileState::Read) return std::nullopt;
    const std::string* data = registry_text::FindData(keys, kRootKey + std::string(subKey), name);
    return data ? std::optional<std::string>(*data) : std::nullopt;
  }

  void Save(std::string_view subKey, std::string_view name, const std::string& data) {
    if (!CreateDirectories(folder_)) return;
    // Other processes save through the same lock, so no change is lost.
    Descriptor lock(::open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.Get() < 0 || ::flock(lock.Get(), LOCK_EX) != 0) return;
    std::vector<registry_text::Key> keys;
    if (ReadSettings(path_, keys) == FileState::Damaged) {
      // Kept for the user to look at; the settings start afresh.
      if (::rename(path_.c_str(), (path_ + ".damaged").c_str()) != 0) return;
      keys.clear();
    }
    registry_text::SetData(keys, kRootKey + std::string(subKey), name, data);
    Publish(registry_text::Serialize(keys));
  }

  void Publish(const std::string& text) {
    std::string temporary = path_ + ".XXXXXX";
    Descriptor fd(::mkstemp(temporary.data()));
    if (fd.Get() < 0) return;
    if (!WriteAll(fd.Get(), text) || ::fsync(fd.Get()) != 0 ||
        ::rename(temporary.c_str(), path_.c_str()) != 0) {
      ::unlink(temporary.c_str());
      return;
    }
    Descriptor folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0) ::fsync(folder.Get());  // the rename itself reaches the disk
  }

  std::string path_;
  std::string folder_;
};

}  // namespace

std::unique_ptr<Registry> OpenRegistryFile(const std::string& file) {
  return std::make_unique<SettingsFile>(file);
}

std::unique_ptr<Registry> OpenRegistry(const Profile& profile) {
  return OpenRegistryFile(PathsOf(profile).settingsFile);
}

}  // namespace tavrolunde::platform
