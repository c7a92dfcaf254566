// A file that gets its name only once it is complete: the new archive of an
// export. Until then it has no name where the filesystem allows (so a process
// killed meanwhile leaves nothing), or a name of ours that a later export to
// the same folder recognises as abandoned and removes.
#pragma once

#include <memory>
#include <string>

namespace tavrolunde::platform {

class PendingFile {
 public:
  // A new empty private file (owner read and write only) in `folder`; Valid()
  // is false (LastError set) when none can be made there. Abandoned pending
  // files of earlier runs in that folder are removed first.
  explicit PendingFile(const std::string& folder);
  PendingFile(PendingFile&&) noexcept;
  PendingFile& operator=(PendingFile&&) noexcept;
  ~PendingFile();  // a file not published is removed

  bool Valid() const;
  // A path that opens the file (for writing or reading) while this object lives.
  const std::string& Path() const;

  // Flushes the file to the disk and gives it the name `target`, replacing a
  // file there in one step; the replaced file's permission bits carry over.
  // False (LastError set) when that fails; the file stays pending.
  bool Publish(const std::string& target);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace tavrolunde::platform
