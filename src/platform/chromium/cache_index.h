// The two index files of a cache folder. `index` (the "fake index", 24 bytes:
// u64 magic 0xfcfb6d1ba7725c30, u32 backend version, three u32 0) says which
// backend owns the folder: the browser upgrades version 8 and deletes the
// whole cache for any other than 8 or 9, so a folder with another is never
// written. `index-dir/the-real-index` lists the entries; the browser trusts
// it while the folder is not newer than it says, and then never sees an
// entry file it does not list. So a writer removes it, and the browser
// rebuilds it from the files at its next start.
#pragma once

#include <string>

namespace tavrolunde::platform::chromium {

enum class IndexState {
  Absent,      // no `index`: a new cache, or one the browser never finished
  Usable,      // magic right, version 8 or 9
  Foreign,     // another magic or version: never written, never read
  Unreadable,  // it exists but cannot be read (LastError set)
};

// `folder` ends with '/'.
IndexState CheckIndex(const std::string& folder);
// Writes a version 9 `index` where none is.
bool WriteIndex(const std::string& folder);
// Removes `index-dir/the-real-index` (true when it is gone or was never there).
bool ForgetEntryList(const std::string& folder);

}  // namespace tavrolunde::platform::chromium
