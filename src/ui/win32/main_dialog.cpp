// The main dialog is modeless so that the program's own start-up can run its
// window initialisation after the dialog exists and before the message loop,
// as every front-end does; the template is therefore not visible, and the
// program shows the window itself once its texts are set. IsDialogMessage
// gives it the keyboard of a modal dialog (Tab, mnemonics, Escape).
#include "ui/win32/main_dialog.h"

#include <commctrl.h>

#include "session/control_ids.h"
#include "ui/win32/resource_ids.h"

namespace tavrolunde::ui {

namespace {

HICON ProgramIcon(HINSTANCE instance, int metricX, int metricY) {
  return static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(TAVROLUNDE_ICON), IMAGE_ICON,
                                       GetSystemMetrics(metricX), GetSystemMetrics(metricY),
                                       LR_SHARED));
}

}  // namespace

MainDialog::MainDialog(HINSTANCE instance, UiCall& uiCall) : instance_(instance), uiCall_(uiCall) {
  CreateDialogParamA(instance, MAKEINTRESOURCEA(TAVROLUNDE_MAIN_DIALOG), nullptr, Procedure,
                     reinterpret_cast<LPARAM>(this));
}

MainDialog::~MainDialog() { Destroy(); }

void MainDialog::Destroy() {
  if (window_ != nullptr) DestroyWindow(window_);
}

void MainDialog::RunUntilDestroyed() {
  MSG message;
  while (window_ != nullptr && GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (window_ != nullptr && IsDialogMessageA(window_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void MainDialog::OnInitDialog(HWND window) {
  window_ = window;
  uiCall_.SetTarget(window);
  statusBar_ = CreateStatusWindowA(WS_CHILD | WS_VISIBLE, "", window, ids::kStatusBar);
  SendMessageA(window, WM_SETICON, ICON_BIG,
               reinterpret_cast<LPARAM>(ProgramIcon(instance_, SM_CXICON, SM_CYICON)));
  SendMessageA(window, WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(ProgramIcon(instance_, SM_CXSMICON, SM_CYSMICON)));
}

INT_PTR CALLBACK MainDialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(window, DWLP_USER, lParam);
    reinterpret_cast<MainDialog*>(lParam)->OnInitDialog(window);
    return TRUE;  // the path field takes the keyboard focus
  }
  auto* self = reinterpret_cast<MainDialog*>(GetWindowLongPtrA(window, DWLP_USER));
  return self != nullptr ? self->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR MainDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kRunQueuedCalls:
      uiCall_.RunQueued();
      return TRUE;
    case WM_COMMAND:
      // Only the command id counts: a field's notification carries its own
      // id, which no command uses.
      if (commands_.command) commands_.command(LOWORD(wParam));
      return TRUE;
    case WM_CLOSE:
      // The close box asks before it ends a running job; without a handler
      // the dialog turns it into command 2 as usual.
      if (!commands_.closeBox) return FALSE;
      commands_.closeBox();
      return TRUE;
    case WM_NOTIFY: {
      const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
      if (notice->idFrom == ids::kStatusBar && notice->code == NM_CLICK && reportOffered_ &&
          commands_.command) {
        commands_.command(ids::kCmdOpenReport);
      }
      return FALSE;
    }
    case WM_SYSCOMMAND:
      if (LOWORD(wParam) == ids::kCmdAbout && commands_.systemCommand) {
        commands_.systemCommand(LOWORD(wParam));
      }
      return FALSE;  // move, minimise and close go on as usual
    case WM_DESTROY:
      SetWindowLongPtrA(window_, DWLP_USER, 0);
      uiCall_.SetTarget(nullptr);
      window_ = nullptr;
      statusBar_ = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace tavrolunde::ui
