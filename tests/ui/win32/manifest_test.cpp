// What the window's manifest asks of Windows, as Windows grants it to a
// process that carries it (this test program links the same resources as
// tavrolunde.exe): per-monitor DPI awareness, so that a 200 % screen gets
// sharp text instead of a stretched bitmap of a 96-dpi window.
#include <windows.h>

#include <gtest/gtest.h>

namespace tavrolunde::testing {
namespace {

TEST(Win32Manifest, ProcessIsPerMonitorDpiAware) {
  // Looked up by name: the build's API level (Windows 7) declares neither.
  using Context = HANDLE;
  const HMODULE user = ::GetModuleHandleA("user32.dll");
  const auto threadContext =
      reinterpret_cast<Context(WINAPI*)()>(::GetProcAddress(user, "GetThreadDpiAwarenessContext"));
  const auto awarenessOf = reinterpret_cast<int(WINAPI*)(Context)>(
      ::GetProcAddress(user, "GetAwarenessFromDpiAwarenessContext"));
  if (threadContext == nullptr || awarenessOf == nullptr) GTEST_SKIP() << "no per-monitor DPI API";
  constexpr int kPerMonitorAware = 2;  // DPI_AWARENESS_PER_MONITOR_AWARE
  EXPECT_EQ(awarenessOf(threadContext()), kPerMonitorAware);
}

}  // namespace
}  // namespace tavrolunde::testing
