// The version line is an owner-drawn label: the dialog paints it whenever the
// label needs painting, in the dialog's font underlined, blue on the face
// colour, so it reads as a link; the label's own resource text never shows.
// Return in the licence field stays in the field (it accepts Return), so only
// OK, Escape and the close box end the box.
#include "ui/win32/about_box.h"

#include "app/main_window.h"
#include "session/control_ids.h"
#include "ui/win32/resource_ids.h"

namespace tavrolunde::ui {

namespace {

constexpr COLORREF kLinkColour = RGB(0, 0, 255);

struct AboutState {
  const std::string* title;
  const std::string* licenceText;
  const std::function<void()>* versionLineClicked;
  HFONT linkFont = nullptr;
};

AboutState* StateOf(HWND box) { return reinterpret_cast<AboutState*>(GetWindowLongPtrA(box, DWLP_USER)); }

HFONT UnderlinedFont(HWND box) {
  LOGFONTA description{};
  auto font = reinterpret_cast<HFONT>(SendMessageA(box, WM_GETFONT, 0, 0));
  if (font == nullptr || GetObjectA(font, sizeof description, &description) == 0) return nullptr;
  description.lfUnderline = TRUE;
  return CreateFontIndirectA(&description);
}

void DrawVersionLine(const DRAWITEMSTRUCT& item, HFONT font) {
  RECT area = item.rcItem;
  FillRect(item.hDC, &area, GetSysColorBrush(COLOR_BTNFACE));
  const int saved = SaveDC(item.hDC);
  if (font != nullptr) SelectObject(item.hDC, font);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, kLinkColour);
  DrawTextA(item.hDC, app::kVersionLine, -1, &area, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  RestoreDC(item.hDC, saved);
}

INT_PTR OnCommand(HWND box, WORD command, WORD notification) {
  switch (command) {
    case IDOK:
    case IDCANCEL: EndDialog(box, 0); return TRUE;
    case ids::kAboutVersionLine:
      if (notification == STN_CLICKED && *StateOf(box)->versionLineClicked) {
        (*StateOf(box)->versionLineClicked)();
      }
      return TRUE;
    default: return FALSE;
  }
}

INT_PTR CALLBACK AboutProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* state = reinterpret_cast<AboutState*>(lParam);
      SetWindowLongPtrA(box, DWLP_USER, lParam);
      state->linkFont = UnderlinedFont(box);
      SetWindowTextA(box, state->title->c_str());
      SetDlgItemTextA(box, ids::kAboutLicence, state->licenceText->c_str());
      SetFocus(GetDlgItem(box, IDOK));
      return FALSE;  // the focus is set: on OK, not in the licence text
    }
    case WM_COMMAND: return OnCommand(box, LOWORD(wParam), HIWORD(wParam));
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item.CtlID != ids::kAboutVersionLine) return FALSE;
      DrawVersionLine(item, StateOf(box)->linkFont);
      return TRUE;
    }
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wParam) != GetDlgItem(box, ids::kAboutVersionLine)) return FALSE;
      SetCursor(LoadCursorA(nullptr, IDC_HAND));
      SetWindowLongPtrA(box, DWLP_MSGRESULT, TRUE);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

void RunAboutBox(HINSTANCE instance, HWND owner, const std::string& title, const std::string& licenceText,
                 const std::function<void()>& versionLineClicked) {
  AboutState state{&title, &licenceText, &versionLineClicked};
  DialogBoxParamA(instance, MAKEINTRESOURCEA(TAVROLUNDE_ABOUT_DIALOG), owner, AboutProcedure,
                  reinterpret_cast<LPARAM>(&state));
  if (state.linkFont != nullptr) DeleteObject(state.linkFont);
}

}  // namespace tavrolunde::ui
