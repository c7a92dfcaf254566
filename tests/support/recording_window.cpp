/*
 * Stands in for the main window with a model in memory: a tree of menu items, control texts,
 * titles and messages. A call from the code under test locks mutex_, usually adds a line to the
 * call list, and then updates the model, which tests read back through the accessors. Progress
 * reports, the armed power-off text and countdowns go to members of their own and not to the call
 * list. Answers and file names are queued by the test before the code asks for them. Hooks run
 * after mutex_ is released, so they may call the window again.
 */
#include "support/recording_window.h"

#include "session/control_ids.h"

namespace tavrolunde::testing {

using platform::MessageAnswer;
using platform::MessageButtons;

namespace {
// Leaves `children` empty, which is how FindIn tells a command from a popup.
MenuItem Item(int command, std::string text) {
  MenuItem item;
  item.command = command;
  item.text = std::move(text);
  return item;
}
MenuItem Separator() {
  MenuItem item;
  item.separator = true;
  return item;
}
MenuItem Popup(std::string text, std::vector<MenuItem> children) {
  MenuItem item;
  item.text = std::move(text);
  item.children = std::move(children);
  return item;
}
}  // namespace

RecordingWindow::RecordingWindow() {
  // Tests and callers address items by position, and separators count: {1,0} is the language
  // popup, {1,0,0} the separator in it, and {1,4} the item behind the second separator of the
  // options. Inserting an item here shifts the paths of those after it.
  menuBar_ = {
      Popup("&File", {Item(ids::kCmdExport, "&Export"), Item(ids::kCmdImport, "&Import"),
                      Separator(), Item(ids::kCmdExit, "E&xit")}),
      Popup("&Options",
            {Popup("&Language", {Separator()}), Item(ids::kCmdLowPriority, "Low &priority"),
             Item(ids::kCmdShutDown, "Shut down Windows when done"), Separator(),
             Item(ids::kCmdDontGenerateList, "&Don't generate a report"),
             Item(ids::kCmdShowAllUrls, "&Show all URLs in a report"),
             Item(ids::kCmdUseSystemColors, "&Use system colors in a report")}),
      Popup("&Help", {Item(ids::kCmdAbout, "&About")}),
  };
  // Starting texts, so that ControlText has an answer before the first SetControlText.
  texts_ = {{ids::kPathLabel, "&Path:"}, {ids::kPathField, ""},   {ids::kBrowseButton, "..."},
            {ids::kExportButton, "&Export"}, {ids::kImportButton, "&Import"},
            {ids::kExitButton, "E&xit"}};
}

// Takes no lock: the caller must already hold mutex_, which is not recursive and can't be locked a
// second time by the same thread.
void RecordingWindow::Record(std::string call) { calls_.push_back(std::move(call)); }

namespace {
// Searches depth first and returns the first match; separators and items with children never
// match. The pointer leads into the vector that holds the item, so it is valid only until items
// are added to or removed from that level.
MenuItem* FindIn(std::vector<MenuItem>& items, int command) {
  for (MenuItem& item : items) {
    if (!item.separator && item.children.empty() && item.command == command) return &item;
    if (MenuItem* found = FindIn(item.children, command)) return found;
  }
  return nullptr;
}
}  // namespace

MenuItem* RecordingWindow::FindCommandLocked(int command) { return FindIn(menuBar_, command); }

// Goes down one level per position: for {1,0} it takes item 1 of the menu bar, then item 0 of its
// children. An empty path or a position out of range gives null, which the callers treat as
// "record the call, change nothing". The caller holds mutex_.
MenuItem* RecordingWindow::AtLocked(const platform::MenuPath& path) {
  std::vector<MenuItem>* level = &menuBar_;
  MenuItem* item = nullptr;
  for (int position : path) {
    if (position < 0 || position >= static_cast<int>(level->size())) return nullptr;
    item = &(*level)[position];
    level = &item->children;
  }
  return item;
}

void RecordingWindow::SetControlText(int id, const std::string& text) {
  std::lock_guard lock(mutex_);
  Record("SetControlText(" + std::to_string(id) + "," + text + ")");
  texts_[id] = text;
}

void RecordingWindow::EnableControl(int id, bool enabled) {
  std::lock_guard lock(mutex_);
  Record("EnableControl(" + std::to_string(id) + "," + (enabled ? "1" : "0") + ")");
  // Only controls that were set have an entry; Enabled counts the others as enabled.
  enabled_[id] = enabled;
}

// Reading is recorded too, so it shows up in Calls(). An unknown id gives an empty text.
std::string RecordingWindow::ControlText(int id) {
  std::lock_guard lock(mutex_);
  Record("ControlText(" + std::to_string(id) + ")");
  return texts_[id];
}

// Returns the state before the change, or kMenuMissing if no item has the command.
uint32_t RecordingWindow::CheckMenuItem(int command, uint32_t state) {
  std::lock_guard lock(mutex_);
  Record("CheckMenuItem(" + std::to_string(command) + "," + std::to_string(state) + ")");
  MenuItem* item = FindCommandLocked(command);
  if (!item) return platform::kMenuMissing;
  const uint32_t previous = item->state;
  // Only the check bit is kept, so other bits in `state` appear in the recorded call but not in
  // the item.
  item->state = state & platform::kMenuChecked;
  return previous;
}

void RecordingWindow::CheckMenuRadioItem(int first, int last, int command) {
  std::lock_guard lock(mutex_);
  Record("CheckMenuRadioItem(" + std::to_string(first) + "," + std::to_string(last) + "," +
         std::to_string(command) + ")");
  // If the chosen command doesn't exist, the group keeps its old marks instead of losing them all.
  if (!FindCommandLocked(command)) return;
  // Numbers without an item are skipped. With first 10, last 12 and command 11, items 10 and 12
  // are unchecked, 11 is checked, and all three become radio items. A command that exists outside
  // the range leaves the whole range unchecked.
  for (int c = first; c <= last; ++c) {
    if (MenuItem* item = FindCommandLocked(c)) {
      item->state = c == command ? platform::kMenuChecked : platform::kMenuUnchecked;
      item->radio = true;
    }
  }
}

void RecordingWindow::EnableMenuBarItem(int position, bool enabled) {
  std::lock_guard lock(mutex_);
  Record("EnableMenuBarItem(" + std::to_string(position) + "," + (enabled ? "1" : "0") + ")");
  // Works on the top level only; a position out of range is recorded and has no other effect.
  if (MenuItem* item = AtLocked({position})) item->enabled = enabled;
}

void RecordingWindow::DrawMenuBar() {
  std::lock_guard lock(mutex_);
  Record("DrawMenuBar()");
}

void RecordingWindow::SetMenuItemText(int command, const std::string& text) {
  std::lock_guard lock(mutex_);
  Record("SetMenuItemText(" + std::to_string(command) + "," + text + ")");
  if (MenuItem* item = FindCommandLocked(command)) item->text = text;
}

namespace {
// {1,0,2} becomes "1.0.2", and the empty path an empty text.
std::string PathText(const platform::MenuPath& path) {
  std::string out;
  for (int p : path) out += (out.empty() ? "" : ".") + std::to_string(p);
  return out;
}
}  // namespace

void RecordingWindow::SetMenuItemTextAt(const platform::MenuPath& path, const std::string& text) {
  std::lock_guard lock(mutex_);
  Record("SetMenuItemTextAt(" + PathText(path) + "," + text + ")");
  if (MenuItem* item = AtLocked(path)) item->text = text;
}

void RecordingWindow::DeleteMenuItemAt(const platform::MenuPath& path) {
  std::lock_guard lock(mutex_);
  Record("DeleteMenuItemAt(" + PathText(path) + ")");
  // Must come before the parent path is formed, since end() - 1 does not exist for an empty path.
  if (path.empty()) return;
  platform::MenuPath parentPath(path.begin(), path.end() - 1);
  // A path of one position has the menu bar itself as its parent, for which AtLocked would return
  // null. For {1,0,0} the parent is {1,0}, and its item 0 is erased.
  std::vector<MenuItem>* level = parentPath.empty() ? &menuBar_ : nullptr;
  if (!level) {
    MenuItem* parent = AtLocked(parentPath);
    if (!parent) return;
    level = &parent->children;
  }
  const int position = path.back();
  if (position >= 0 && position < static_cast<int>(level->size())) {
    // The items behind it move up by one, so a caller that deletes several by position has to
    // count from the end or repeat the same position.
    level->erase(level->begin() + position);
  }
}

void RecordingWindow::AppendMenuItem(const platform::MenuPath& submenu, int command,
                                     const std::string& text) {
  std::lock_guard lock(mutex_);
  Record("AppendMenuItem(" + PathText(submenu) + "," + std::to_string(command) + "," + text + ")");
  // The submenu must exist. An empty path finds no item, so nothing can be added to the menu bar
  // itself this way.
  if (MenuItem* parent = AtLocked(submenu)) parent->children.push_back(Item(command, text));
}

// The question is not recorded, so it does not disturb a comparison of Calls().
bool RecordingWindow::HasSystemMenu() {
  std::lock_guard lock(mutex_);
  return hasSystemMenu_;
}

void RecordingWindow::AppendSystemMenuSeparator() {
  std::lock_guard lock(mutex_);
  Record("AppendSystemMenuSeparator()");
  systemMenu_.push_back(Separator());
}

void RecordingWindow::AppendSystemMenuItem(int command, const std::string& text) {
  std::lock_guard lock(mutex_);
  Record("AppendSystemMenuItem(" + std::to_string(command) + "," + text + ")");
  systemMenu_.push_back(Item(command, text));
}

void RecordingWindow::SetSystemMenuItemText(int command, const std::string& text) {
  std::lock_guard lock(mutex_);
  Record("SetSystemMenuItemText(" + std::to_string(command) + "," + text + ")");
  // Looks in the system menu only; an item of the menu bar with the same command keeps its text.
  if (MenuItem* item = FindIn(systemMenu_, command)) item->text = text;
}

void RecordingWindow::SetTitle(const std::string& text) {
  std::lock_guard lock(mutex_);
  Record("SetTitle(" + text + ")");
  title_ = text;
  // title_ holds the latest title, titles_ the whole sequence, repeated ones included.
  titles_.push_back(text);
}

void RecordingWindow::ShowProgress(const platform::JobProgress& progress) {
  std::lock_guard lock(mutex_);
  progress_.push_back(progress);
}

void RecordingWindow::ShowPowerOffArmed(const std::string& text) {
  std::lock_guard lock(mutex_);
  powerOffArmed_ = text;
}

// Does not wait: it asks for the text once, for the full number of seconds, and returns at once
// what SetCountdownRunsOut chose.
bool RecordingWindow::CountDownToPowerOff(const std::string& caption,
                                          const std::function<std::string(int)>& text,
                                          int seconds) {
  std::lock_guard lock(mutex_);
  // `text` runs while mutex_ is held, unlike the hooks, so it must not call this window.
  countdowns_.push_back(caption + ": " + text(seconds));
  return countdownRunsOut_;
}

std::string RecordingWindow::PowerOffArmed() const {
  std::lock_guard lock(mutex_);
  return powerOffArmed_;
}

std::vector<std::string> RecordingWindow::Countdowns() const {
  std::lock_guard lock(mutex_);
  return countdowns_;
}

void RecordingWindow::SetCountdownRunsOut(bool runsOut) {
  std::lock_guard lock(mutex_);
  countdownRunsOut_ = runsOut;
}

void RecordingWindow::SetStatusText(const std::string& text) {
  // The hook is copied under the lock and called after it. A hook may therefore read the window or
  // set another status, and replacing it meanwhile does not affect the call in progress.
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard lock(mutex_);
    Record("SetStatusText(" + text + ")");
    status_ = text;
    statusTexts_.push_back(text);
    hook = onStatus_;
  }
  if (hook) hook(text);
}

platform::MessageAnswer RecordingWindow::MessageBox(const std::string& text,
                                                    const std::string& caption,
                                                    platform::MessageIcon icon,
                                                    platform::MessageButtons buttons, bool owned) {
  ShownMessage message{text, caption, icon, buttons, owned};
  std::function<void(const ShownMessage&)> hook;
  // The answer when none is queued: Yes for a yes/no question, otherwise Ok. A queued answer wins
  // and is not checked against the buttons shown.
  MessageAnswer answer = buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
  {
    std::lock_guard lock(mutex_);
    Record("MessageBox(" + caption + ": " + text + ")");
    messages_.push_back(message);
    if (!answers_.empty()) {
      answer = answers_.front();
      answers_.pop_front();
    }
    hook = onMessage_;
  }
  // The answer is already chosen here, so one that the hook queues goes to the next message box,
  // not to this one.
  if (hook) hook(message);
  return answer;
}

std::string RecordingWindow::BrowseForFile(const std::string& title,
                                           const std::vector<platform::FileFilter>& filters,
                                           const std::string& defaultExtension) {
  std::lock_guard lock(mutex_);
  std::string call = "BrowseForFile(" + title;
  // A title "Open" with one filter and the default extension "txt" is recorded as
  // "BrowseForFile(Open,Text|*.txt,txt)".
  for (const auto& filter : filters) call += "," + filter.text + "|" + filter.pattern;
  Record(call + "," + defaultExtension + ")");
  // With no result queued, the caller gets an empty path.
  if (browseResults_.empty()) return "";
  std::string result = browseResults_.front();
  browseResults_.pop_front();
  return result;
}

void RecordingWindow::ShowAboutBox(const std::string& title, const std::string& licenceText) {
  std::lock_guard lock(mutex_);
  // The call is recorded without its texts; AboutTitle and AboutText give those of the latest
  // call.
  Record("ShowAboutBox()");
  aboutTitle_ = title;
  aboutText_ = licenceText;
}

void RecordingWindow::Show() {
  std::lock_guard lock(mutex_);
  Record("Show()");
  shown_ = true;
}

void RecordingWindow::Destroy() {
  std::lock_guard lock(mutex_);
  Record("Destroy()");
  destroyed_ = true;
}

std::vector<std::string> RecordingWindow::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}
std::vector<ShownMessage> RecordingWindow::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}
std::vector<std::string> RecordingWindow::StatusTexts() const {
  std::lock_guard lock(mutex_);
  return statusTexts_;
}
std::vector<std::string> RecordingWindow::Titles() const {
  std::lock_guard lock(mutex_);
  return titles_;
}
std::vector<platform::JobProgress> RecordingWindow::Progress() const {
  std::lock_guard lock(mutex_);
  return progress_;
}
std::string RecordingWindow::Title() const {
  std::lock_guard lock(mutex_);
  return title_;
}
std::string RecordingWindow::Status() const {
  std::lock_guard lock(mutex_);
  return status_;
}
bool RecordingWindow::Enabled(int id) const {
  std::lock_guard lock(mutex_);
  auto it = enabled_.find(id);
  // A control that was never switched counts as enabled.
  return it == enabled_.end() || it->second;
}
// False for a disabled item and also for a position that doesn't exist.
bool RecordingWindow::MenuBarEnabled(int position) const {
  std::lock_guard lock(mutex_);
  return position >= 0 && position < static_cast<int>(menuBar_.size()) &&
         menuBar_[position].enabled;
}
// Returns a pointer into the live menu, not a copy as MenuBar does, so it shows later changes of
// the item and must not be kept across a call that adds or deletes items. The cast only lets
// FindIn serve both uses; the result is const again.
const MenuItem* RecordingWindow::FindCommand(int command) const {
  return FindIn(const_cast<std::vector<MenuItem>&>(menuBar_), command);
}
std::vector<MenuItem> RecordingWindow::MenuBar() const {
  std::lock_guard lock(mutex_);
  return menuBar_;
}
std::vector<MenuItem> RecordingWindow::SystemMenu() const {
  std::lock_guard lock(mutex_);
  return systemMenu_;
}
bool RecordingWindow::Shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}
bool RecordingWindow::Destroyed() const {
  std::lock_guard lock(mutex_);
  return destroyed_;
}
std::string RecordingWindow::AboutText() const {
  std::lock_guard lock(mutex_);
  return aboutText_;
}
std::string RecordingWindow::AboutTitle() const {
  std::lock_guard lock(mutex_);
  return aboutTitle_;
}
// Answers are handed out in the order they were queued, one per message box.
void RecordingWindow::QueueAnswer(platform::MessageAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(answer);
}
void RecordingWindow::QueueBrowseResult(const std::string& path) {
  std::lock_guard lock(mutex_);
  browseResults_.push_back(path);
}
// Called on the thread that shows the message, before MessageBox returns, so a test can act while
// the code under test is waiting for the answer. An empty function turns the hook off.
void RecordingWindow::OnMessage(std::function<void(const ShownMessage&)> hook) {
  std::lock_guard lock(mutex_);
  onMessage_ = std::move(hook);
}
void RecordingWindow::OnStatus(std::function<void(const std::string&)> hook) {
  std::lock_guard lock(mutex_);
  onStatus_ = std::move(hook);
}
void RecordingWindow::SetSystemMenuPresent(bool present) {
  std::lock_guard lock(mutex_);
  hasSystemMenu_ = present;
}

}  // namespace tavrolunde::testing
