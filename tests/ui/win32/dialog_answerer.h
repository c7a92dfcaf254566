// Answers the dialogs that open on the test's thread, as a user would: a
// WH_CBT hook sees each message box, About box or file dialog become active,
// hands it to the next queued answer (which may read it and fill it in) and
// the answer's button is then pressed by a posted command, so the dialog's
// own modal loop ends it. A dialog that comes without a queued answer is
// cancelled and recorded, with the answered dialog it came over, so a test
// never hangs on an unexpected box.
#pragma once

#include "ui/win32/windows_api.h"

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tavrolunde::testing {

struct SeenDialog {
  std::string caption;
  std::string text;  // a message box's message ("" for other dialogs)
};

class DialogAnswerer {
 public:
  // Reads or fills in the dialog; returns the id of the button to press.
  using Answer = std::function<int(HWND dialog)>;

  // `mainWindow` is never answered: it is the program's own window.
  explicit DialogAnswerer(HWND mainWindow);
  ~DialogAnswerer();
  DialogAnswerer(const DialogAnswerer&) = delete;
  DialogAnswerer& operator=(const DialogAnswerer&) = delete;

  void Then(Answer answer) { answers_.push_back(std::move(answer)); }
  // Presses this button on the next dialog.
  void ThenPress(int button) {
    Then([button](HWND) { return button; });
  }

  const std::vector<SeenDialog>& Seen() const { return seen_; }
  int Unexpected() const { return unexpected_; }

  // The message of a message box ("" when `dialog` shows none).
  static std::string MessageText(HWND dialog);

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
  void OnActivate(HWND window);

  HWND mainWindow_;
  HHOOK hook_ = nullptr;
  std::deque<Answer> answers_;
  std::set<HWND> answered_;
  std::vector<SeenDialog> seen_;
  int unexpected_ = 0;
};

// Text of a window or of a dialog's control.
std::string WindowText(HWND window);
std::string ItemText(HWND dialog, int id);

}  // namespace tavrolunde::testing
