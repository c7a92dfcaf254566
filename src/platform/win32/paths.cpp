// Where things are on Windows: a profile is always the current user's own
// (the WinINet cache, the URL history and HKCU belong to the logged-on user),
// and the program's folder is the folder of its module file.
#include "platform/paths.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/profile.h"
#include "platform/win32/wide_text.h"
#include "text/ascii.h"

namespace tavrolunde::platform {

bool ProfileFoldersSupported() { return false; }

bool ProfileFolderExists(const Profile&) { return true; }

std::vector<ProfilePlace> PlacesOf(const Profile&) {
  return {{"settings", "HKEY_CURRENT_USER\\Software\\Tavrolunde"},
          {"URL cache", "the current user's WinINet cache"},
          {"history", "the current user's URL history"}};
}

namespace {

// A known folder of the user in the ANSI code page the program's texts use;
// empty when the system has none or the code page cannot spell it, as a path
// with a '?' put in for a letter would name another folder.
std::string KnownFolder(REFKNOWNFOLDERID which) {
  PWSTR wide = nullptr;
  if (FAILED(::SHGetKnownFolderPath(which, KF_FLAG_DEFAULT, nullptr, &wide))) {
    ::CoTaskMemFree(wide);
    return {};
  }
  std::string folder;
  BOOL lossy = FALSE;
  const int size = ::WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size > 1) {
    folder.resize(static_cast<std::size_t>(size));
    // UTF-8 spells every name, and the call refuses to be asked whether it did.
    BOOL* const lossyOut = ::GetACP() == CP_UTF8 ? nullptr : &lossy;
    ::WideCharToMultiByte(CP_ACP, 0, wide, -1, folder.data(), size, nullptr, lossyOut);
    folder.resize(static_cast<std::size_t>(size - 1));
  }
  ::CoTaskMemFree(wide);
  return lossy ? std::string() : folder;
}

std::string WithSeparator(const std::string& folder) {
  return folder.empty() || folder.back() == '\\' || folder.back() == '/' ? folder : folder + "\\";
}

}  // namespace

std::string ReportFolder(const Profile&) {
  const std::string local = KnownFolder(FOLDERID_LocalAppData);
  if (local.empty()) return {};
  return WithSeparator(local) + "Tavrolunde\\Reports\\";
}

std::string DefaultArchivePath() {
  const std::string documents = KnownFolder(FOLDERID_Documents);
  if (documents.empty()) return "c:\\cache.zip";
  return WithSeparator(documents) + "tavrolunde-cache.zip";
}

std::string ExecutableFolder() {
  std::wstring wide(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
    if (length == 0) return ".\\";
    if (length < wide.size()) {
      wide.resize(length);
      break;
    }
    wide.resize(wide.size() * 2);
  }
  const std::string path = win32::Utf8(wide);
  return path.substr(0, path.find_last_of("\\/") + 1);
}

// The language files travel beside the program in its ZIP; there is no
// install tree to search.
std::vector<std::string> LanguageFolders() { return {ExecutableFolder()}; }

// Windows file names ignore letter case already.
std::string NameInFolder(const std::string&, const std::string& name) { return name; }

std::vector<std::string> ListFiles(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> names;
  const std::string base =
      folder.empty() || folder.back() == '\\' || folder.back() == '/' ? folder : folder + "\\";
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW(win32::WidePath(base + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = win32::Utf8(found.cFileName);
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && ascii::EndsWithIgnoringCase(name, suffix)) {
      names.push_back(name);
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

}  // namespace tavrolunde::platform
