// The operating system's services on Windows: the process priority class,
// the shell's "Open" verb, and the forced power-off with the privilege steps
// it needs. Whether the power-off may run at all is decided above every
// platform, in the job frame, so no test reaches ExitWindowsEx.
#include "platform/system.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/wide_text.h"

namespace tavrolunde::platform {

namespace {

void OpenWithShell(const std::string& target) {
  ::ShellExecuteW(nullptr, L"Open", win32::WidePath(target).c_str(), L"", nullptr, SW_SHOWNORMAL);
}

// Enables the shutdown privilege of the process token; false when it cannot
// be held, in which case no power-off is tried.
bool EnableShutdownPrivilege() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    return false;
  }
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  bool enabled = ::LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid) &&
                 ::AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
  // AdjustTokenPrivileges succeeds even when the privilege is not held.
  enabled = enabled && ::GetLastError() == ERROR_SUCCESS;
  ::CloseHandle(token);
  return enabled;
}

class WindowsSystem : public System {
 public:
  void SetLowPriority(bool low) override {
    ::SetPriorityClass(::GetCurrentProcess(), low ? IDLE_PRIORITY_CLASS : NORMAL_PRIORITY_CLASS);
  }

  void OpenUrl(const std::string& url) override { OpenWithShell(url); }

  // The report's file itself: its pseudo-URL only a browser that reads the
  // WinINet cache could resolve, and the default browser need not be one.
  void OpenCachedPage(const std::string& url, const std::string& localFile) override {
    OpenWithShell(localFile.empty() ? url : localFile);
  }

  void PowerOff() override {
    if (!EnableShutdownPrivilege()) return;
    ::ExitWindowsEx(EWX_POWEROFF | EWX_FORCE, 0);
  }
};

}  // namespace

std::unique_ptr<System> CreateSystem() { return std::make_unique<WindowsSystem>(); }

}  // namespace tavrolunde::platform
