// The console window keeps only what the job frame reads back (the path field
// and the option check states) and what the user should see (messages, the
// question, the progress line). Everything else a window does has no meaning
// without one and is dropped.
#include "ui/console/console_window.h"

#include <cctype>
#include <string_view>
#include <utility>

#include "app/options.h"
#include "text/ascii.h"
#include "ui/console/terminal_text.h"

namespace tavrolunde::console {

namespace {

// A box's message and the line of details a job put under it with a plain
// "\n" (line breaks within language texts are "\r\n").
std::pair<std::string_view, std::string_view> SplitDetails(std::string_view text) {
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
    if (at == 0 || text[at - 1] != '\r') return {text.substr(0, at), text.substr(at + 1)};
  }
  return {text, {}};
}

constexpr int kFallbackColumns = 80;
constexpr std::string_view kEraseLine = "\r\033[K";

std::string WithoutBlanks(std::string_view typed) {
  std::string answer;
  for (char c : typed) {
    if (!std::isspace(static_cast<unsigned char>(c))) answer += c;
  }
  return answer;
}

// "message: details", where a message that ends a sentence gives up its full
// stop to the colon ("... werden: /path: reason", not "werden.: ").
std::string WithDetails(std::string line, std::string_view details) {
  if (details.empty()) return line;
  if (line.ends_with('.') && !line.ends_with("..")) line.pop_back();
  return line + ": " + std::string(details);
}

}  // namespace

void ConsoleWindow::UseTexts(TextLookup lookup) { lookup_ = std::move(lookup); }

std::string ConsoleWindow::Text(std::string_view key) const {
  return lookup_ ? lookup_(key) : std::string(key);
}

// English "y" and "yes" always count, and so do the language's word for yes
// and its first letter ("j", "ja").
bool ConsoleWindow::IsYes(const std::string& typed) const {
  const std::string answer = WithoutBlanks(typed);
  if (answer.empty()) return false;
  const std::string yes = WithoutBlanks(Text("yes"));
  for (const std::string& accepted : {std::string("y"), std::string("yes"), yes, yes.substr(0, 1)}) {
    if (!accepted.empty() && ascii::EqualsIgnoringCase(answer, accepted)) return true;
  }
  return false;
}

ConsoleWindow::ConsoleWindow(ConsoleStreams& streams, bool assumeYes)
    : streams_(streams), assumeYes_(assumeYes), progressShown_(streams.ErrorIsTerminal()) {
  // The option items of the Options menu; 40010 is carried by no item, so the
  // job frame reads it as missing, as it would from the real menu.
  for (const app::OptionSpec& option : app::kOptions) {
    if (option.onMenu) checkStates_[option.command] = platform::kMenuUnchecked;
  }
}

void ConsoleWindow::SetControlText(int id, const std::string& text) {
  std::lock_guard lock(mutex_);
  controlTexts_[id] = text;
}

std::string ConsoleWindow::ControlText(int id) {
  std::lock_guard lock(mutex_);
  const auto found = controlTexts_.find(id);
  return found == controlTexts_.end() ? std::string() : found->second;
}

uint32_t ConsoleWindow::CheckMenuItem(int command, uint32_t state) {
  std::lock_guard lock(mutex_);
  const auto found = checkStates_.find(command);
  if (found == checkStates_.end()) return platform::kMenuMissing;
  const uint32_t before = found->second;
  found->second = state;
  return before;
}

void ConsoleWindow::ShowProgress(const platform::JobProgress& progress) {
  std::optional<int> percent;
  if (progress.total > 0) {
    percent = static_cast<int>(int64_t{progress.done} * 100 / progress.total);
  }
  std::lock_guard lock(mutex_);
  if (percent != percent_) dirty_ = true;
  percent_ = percent;
}

void ConsoleWindow::SetStatusText(const std::string& text) {
  std::lock_guard lock(mutex_);
  if (text != status_) dirty_ = true;
  status_ = text;
}

platform::MessageAnswer ConsoleWindow::MessageBox(const std::string& text,
                                                  const std::string& caption,
                                                  platform::MessageIcon icon,
                                                  platform::MessageButtons buttons, bool owned) {
  if (buttons == platform::MessageButtons::YesNo) return Ask(text, caption);
  std::lock_guard lock(mutex_);
  EraseLineLocked();
  errorShown_ = true;
  const auto [message, details] = SplitDetails(text);
  const std::string line =
      WithDetails(PrintableText(caption) + ": " + PrintableText(message), PrintableText(details));
  streams_.WriteError(line + "\n");
  return platform::MessageAnswer::Ok;
}

platform::MessageAnswer ConsoleWindow::Ask(const std::string& text, const std::string& caption) {
  if (assumeYes_) return platform::MessageAnswer::Yes;
  // The English key lacks the question mark; a language file's text may have it.
  const auto [message, details] = SplitDetails(text);
  std::string question = PrintableText(caption) + ": " + PrintableText(message);
  question += question.ends_with('?') ? " " : "? ";
  if (!details.empty()) question += "(" + PrintableText(details) + ") ";
  {
    std::lock_guard lock(mutex_);
    EraseLineLocked();
    if (!streams_.InputIsTerminal() || !streams_.ErrorIsTerminal()) {
      declinedWithoutAsking_ = declined_ = true;
      streams_.WriteError(question +
                          PrintableText(Text("No (nobody to ask: not on a terminal; --yes answers Yes)")) +
                          "\n");
      return platform::MessageAnswer::No;
    }
    const std::string prompt = Text("YesNoPrompt");
    streams_.WriteError(question + PrintableText(prompt == "YesNoPrompt" ? "[y/N]" : prompt) + " ");
  }
  // Unlocked while the user types, so that the progress ticker is not held up.
  std::string answer;
  const bool answered = streams_.ReadAnswer(answer);
  if (!answered) streams_.WriteError("\n");
  if (answered && IsYes(answer)) return platform::MessageAnswer::Yes;
  std::lock_guard lock(mutex_);
  declined_ = true;
  return platform::MessageAnswer::No;
}

bool ConsoleWindow::CountDownToPowerOff(const std::string& caption,
                                        const std::function<std::string(int)>& text, int seconds) {
  constexpr auto kStep = std::chrono::milliseconds(100);
  countdownBegun_ = true;
  const int interruptsBefore = streams_.Interrupts();
  ShowNotice(caption + ": " + text(seconds) + " " + cancelHint_);
  bool cancelled = false;
  for (int step = 0; step < seconds * 10 && !cancelled; ++step) {
    streams_.Pause(kStep);
    cancelled = streams_.Interrupts() > interruptsBefore;
  }
  if (cancelled) ShowNotice(cancelled_);
  return !cancelled;
}

void ConsoleWindow::SetCountdownTexts(std::string cancelHint, std::string cancelled) {
  cancelHint_ = std::move(cancelHint);
  cancelled_ = std::move(cancelled);
}

void ConsoleWindow::RefreshProgress() {
  std::lock_guard lock(mutex_);
  if (!progressShown_ || !dirty_) return;
  dirty_ = false;
  std::string line;
  if (percent_) line = std::to_string(*percent_) + "% ";
  line += PrintableText(status_);
  if (line.empty()) {
    EraseLineLocked();
    return;
  }
  const int columns = streams_.Columns() > 0 ? streams_.Columns() : kFallbackColumns;
  // One column short of the width: writing the last column makes some
  // terminals wrap, and the next redraw would then start a line too low.
  const std::size_t room = columns > 1 ? static_cast<std::size_t>(columns - 1) : 1;
  streams_.WriteError(std::string("\r") + CutToColumns(line, room) + "\033[K");
  lineDrawn_ = true;
}

void ConsoleWindow::EndProgress() {
  std::lock_guard lock(mutex_);
  EraseLineLocked();
  dirty_ = false;
}

void ConsoleWindow::EraseLineLocked() {
  if (!lineDrawn_) return;
  streams_.WriteError(kEraseLine);
  lineDrawn_ = false;
  dirty_ = true;  // the next refresh draws it again
}

void ConsoleWindow::ShowNotice(const std::string& text) {
  std::lock_guard lock(mutex_);
  EraseLineLocked();
  streams_.WriteError(PrintableText(text) + "\n");
}

bool ConsoleWindow::Declined() const {
  std::lock_guard lock(mutex_);
  return declined_;
}

bool ConsoleWindow::ErrorShown() const {
  std::lock_guard lock(mutex_);
  return errorShown_;
}

bool ConsoleWindow::DeclinedWithoutAsking() const {
  std::lock_guard lock(mutex_);
  return declinedWithoutAsking_;
}

std::string ConsoleWindow::Status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

}  // namespace tavrolunde::console
