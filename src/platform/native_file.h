// What each platform's file.cpp provides beneath File and the file functions
// of file.h. The portable layer in file.cpp asks the test seam before every
// call, so no platform has to remember it. Each call that fails returns false
// (or null) with LastError() set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file.h"

namespace tavrolunde::platform::native {

// The path the test seam matches for a file opened as `path`: the path itself,
// unless the platform reaches a file without a name through a path of its own.
std::string SeamPath(const std::string& path);
// Null when the file cannot be opened, also when the path names a folder.
NativeFile* OpenFile(const std::string& path, FileMode mode);
bool ReadFile(NativeFile& file, void* buffer, std::size_t size, std::size_t& done);
bool WriteFile(NativeFile& file, const void* data, std::size_t size);  // all bytes
bool SeekFile(NativeFile& file, uint64_t offset);
bool SyncFile(NativeFile& file);
// Frees the file in every case.
bool CloseFile(NativeFile* file);

bool DeleteFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);

}  // namespace tavrolunde::platform::native
