// The window port's calls on the dialog, its menus and its status bar. Each
// one is wrapped in OnUi, so it runs on the user interface thread whoever
// calls it; the answer a refused call gives (the window is detached) is the
// harmless one: nothing read, No. Texts are passed through as the 8-bit text
// of the system code page, as the language files give them.
#include "ui/win32/win32_window.h"

#include <commctrl.h>

#include "ui/win32/about_box.h"
#include "ui/win32/power_off_countdown.h"
#include "ui/win32/file_dialog.h"

namespace tavrolunde::ui {

namespace {

UINT IconFlag(platform::MessageIcon icon) {
  switch (icon) {
    case platform::MessageIcon::Error: return MB_ICONERROR;
    case platform::MessageIcon::Information: return MB_ICONINFORMATION;
    case platform::MessageIcon::Question: return MB_ICONQUESTION;
    case platform::MessageIcon::None: break;
  }
  return 0;
}

platform::MessageAnswer RefusedAnswer(platform::MessageButtons buttons) {
  return buttons == platform::MessageButtons::YesNo ? platform::MessageAnswer::No
                                                    : platform::MessageAnswer::Ok;
}

// The menu at a position path below `bar`; the empty path is `bar` itself.
HMENU MenuAt(HMENU bar, const platform::MenuPath& path) {
  HMENU menu = bar;
  for (int position : path) {
    if (menu == nullptr) break;
    menu = GetSubMenu(menu, position);
  }
  return menu;
}

bool IsSeparator(HMENU menu, int position) {
  MENUITEMINFOA item{};
  item.cbSize = sizeof item;
  item.fMask = MIIM_FTYPE;
  return !GetMenuItemInfoA(menu, position, TRUE, &item) || (item.fType & MFT_SEPARATOR) != 0;
}

void SetItemText(HMENU menu, UINT item, BOOL byPosition, const std::string& text) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING;
  info.dwTypeData = const_cast<char*>(text.c_str());
  SetMenuItemInfoA(menu, item, byPosition, &info);
}

}  // namespace

Win32Window::Win32Window(HINSTANCE instance) : dialog_(instance, uiCall_) {}

Win32Window::~Win32Window() { uiCall_.Detach(); }

template <typename Result, typename Work>
Result Win32Window::OnUi(Result refused, Work work) {
  Result result = refused;
  uiCall_.Run([&] { result = work(); });
  return result;
}

template <typename Work>
void Win32Window::OnUi(Work work) {
  uiCall_.Run(work);
}

void Win32Window::SetControlText(int id, const std::string& text) {
  OnUi([&] { SetDlgItemTextA(dialog_.Handle(), id, text.c_str()); });
}

void Win32Window::EnableControl(int id, bool enabled) {
  OnUi([&] {
    HWND control = GetDlgItem(dialog_.Handle(), id);
    const bool hadFocus = GetFocus() == control;
    EnableWindow(control, enabled);
    // A disabled control keeps the keyboard focus and ignores the keys: hand
    // it on (when a job locks the window, to Stop) so Space and Return still work.
    if (!enabled && hadFocus) SendMessageA(dialog_.Handle(), WM_NEXTDLGCTL, 0, FALSE);
  });
}

std::string Win32Window::ControlText(int id) {
  return OnUi(std::string(), [&] {
    HWND control = GetDlgItem(dialog_.Handle(), id);
    if (control == nullptr) return std::string();
    std::string text(GetWindowTextLengthA(control) + 1, '\0');
    text.resize(GetWindowTextA(control, text.data(), static_cast<int>(text.size())));
    return text;
  });
}

uint32_t Win32Window::CheckMenuItem(int command, uint32_t state) {
  return OnUi(platform::kMenuMissing, [&] {
    return static_cast<uint32_t>(::CheckMenuItem(dialog_.Menu(), command, MF_BYCOMMAND | state));
  });
}

void Win32Window::CheckMenuRadioItem(int firstCommand, int lastCommand, int command) {
  OnUi([&] { ::CheckMenuRadioItem(dialog_.Menu(), firstCommand, lastCommand, command, MF_BYCOMMAND); });
}

void Win32Window::EnableMenuBarItem(int position, bool enabled) {
  OnUi([&] { EnableMenuItem(dialog_.Menu(), position, MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED)); });
}

void Win32Window::DrawMenuBar() {
  OnUi([&] { ::DrawMenuBar(dialog_.Handle()); });
}

void Win32Window::SetMenuItemText(int command, const std::string& text) {
  OnUi([&] { SetItemText(dialog_.Menu(), command, FALSE, text); });
}

void Win32Window::SetMenuItemTextAt(const platform::MenuPath& path, const std::string& text) {
  if (path.empty()) return;
  OnUi([&] {
    HMENU parent = MenuAt(dialog_.Menu(), {path.begin(), path.end() - 1});
    if (parent != nullptr && !IsSeparator(parent, path.back())) SetItemText(parent, path.back(), TRUE, text);
  });
}

void Win32Window::DeleteMenuItemAt(const platform::MenuPath& path) {
  if (path.empty()) return;
  OnUi([&] {
    if (HMENU parent = MenuAt(dialog_.Menu(), {path.begin(), path.end() - 1})) {
      DeleteMenu(parent, path.back(), MF_BYPOSITION);
    }
  });
}

void Win32Window::AppendMenuItem(const platform::MenuPath& submenu, int command, const std::string& text) {
  OnUi([&] {
    if (HMENU menu = MenuAt(dialog_.Menu(), submenu)) AppendMenuA(menu, MF_STRING, command, text.c_str());
  });
}

bool Win32Window::HasSystemMenu() {
  return OnUi(false, [&] { return GetSystemMenu(dialog_.Handle(), FALSE) != nullptr; });
}

void Win32Window::AppendSystemMenuSeparator() {
  OnUi([&] {
    if (HMENU menu = GetSystemMenu(dialog_.Handle(), FALSE)) AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  });
}

void Win32Window::AppendSystemMenuItem(int command, const std::string& text) {
  OnUi([&] {
    if (HMENU menu = GetSystemMenu(dialog_.Handle(), FALSE)) {
      AppendMenuA(menu, MF_STRING, command, text.c_str());
    }
  });
}

void Win32Window::SetSystemMenuItemText(int command, const std::string& text) {
  OnUi([&] {
    if (HMENU menu = GetSystemMenu(dialog_.Handle(), FALSE)) SetItemText(menu, command, FALSE, text);
  });
}

void Win32Window::SetTitle(const std::string& text) {
  OnUi([&] { SetWindowTextA(dialog_.Handle(), text.c_str()); });
}

void Win32Window::ShowReport(const std::string&, const std::string& openText) {
  OnUi([&] {
    HWND bar = dialog_.StatusBar();
    if (bar == nullptr) return;
    dialog_.OfferReport();
    // The bar's tip says what a click does.
    SendMessageA(bar, SB_SETTIPTEXTA, 0, reinterpret_cast<LPARAM>(openText.c_str()));
  });
}

void Win32Window::SetStatusText(const std::string& text) {
  OnUi([&] {
    HWND bar = dialog_.StatusBar();
    if (bar == nullptr) return;
    SendMessageA(bar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // Start-up counts the cache before the message loop runs: paint now.
    UpdateWindow(bar);
  });
}

platform::MessageAnswer Win32Window::MessageBox(const std::string& text, const std::string& caption,
                                                platform::MessageIcon icon, platform::MessageButtons buttons,
                                                bool owned) {
  return OnUi(RefusedAnswer(buttons), [&] {
    const bool yesNo = buttons == platform::MessageButtons::YesNo;
    // No is the default answer: every question asks before something that
    // cannot be undone, and a stray Return must not say Yes.
    const int answer = ::MessageBoxA(owned ? dialog_.Handle() : nullptr, text.c_str(), caption.c_str(),
                                   IconFlag(icon) | (yesNo ? MB_YESNO | MB_DEFBUTTON2 : MB_OK));
    if (!yesNo) return platform::MessageAnswer::Ok;
    return answer == IDYES ? platform::MessageAnswer::Yes : platform::MessageAnswer::No;
  });
}

void Win32Window::ShowPowerOffArmed(const std::string& text) {
  OnUi([&] {
    HWND bar = dialog_.StatusBar();
    if (bar == nullptr) return;
    if (text.empty()) {
      int whole[] = {-1};
      SendMessageA(bar, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(whole));
      return;
    }
    RECT client{};
    GetClientRect(bar, &client);
    SIZE extent{};
    if (HDC dc = GetDC(bar)) {
      const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(bar, WM_GETFONT, 0, 0));
      const HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
      GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
      if (old) SelectObject(dc, old);
      ReleaseDC(bar, dc);
    }
    // Room for the part's borders and the size grip beside the text.
    const int width = static_cast<int>(extent.cx) + 2 * GetSystemMetrics(SM_CXVSCROLL);
    int parts[] = {static_cast<int>(client.right) - width, -1};
    SendMessageA(bar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
    SendMessageA(bar, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>(text.c_str()));
  });
}

// Refused (the window is going away) means cancelled.
bool Win32Window::CountDownToPowerOff(const std::string& caption,
                                      const std::function<std::string(int)>& text, int seconds) {
  return OnUi(false, [&] { return RunPowerOffCountdown(dialog_.Handle(), caption, text, seconds); });
}

std::string Win32Window::BrowseForFile(const std::string& title, const std::vector<platform::FileFilter>& filters,
                                       const std::string& defaultExtension) {
  return OnUi(std::string(), [&] { return ChooseArchive(dialog_.Handle(), title, filters, defaultExtension); });
}

void Win32Window::ShowAboutBox(const std::string& title, const std::string& licenceText) {
  OnUi([&] {
    RunAboutBox(dialog_.Instance(), dialog_.Handle(), title, licenceText, [this] {
      if (dialog_.Commands().versionLineClicked) dialog_.Commands().versionLineClicked();
    });
  });
}

void Win32Window::Show() {
  OnUi([&] {
    ShowWindow(dialog_.Handle(), SW_SHOW);
    UpdateWindow(dialog_.Handle());
  });
}

void Win32Window::Destroy() {
  OnUi([&] { dialog_.Destroy(); });
}

}  // namespace tavrolunde::ui
