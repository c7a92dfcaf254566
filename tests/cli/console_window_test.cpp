// The console window on and off a terminal: message boxes as single lines, the
// question asked or answered, the progress line drawn in place only on a
// terminal, and a menu that the job frame reads exactly as it reads the window's.
#include "ui/console/console_window.h"

#include <chrono>
#include <deque>

#include <gtest/gtest.h>

#include "app/job_control.h"
#include "session/control_ids.h"

namespace tavrolunde::console {
namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

// Plays the terminal for ConsoleWindow and records what the window writes, so the tests can
// compare the output byte for byte. A test sets whether input and error are terminals, queues
// answers or a Ctrl-C, calls the window and then reads the text written and the window's own
// flags. Nothing here waits or touches a real terminal. The streams object is declared before the
// window that is given it and so outlives it.
class FakeStreams : public ConsoleStreams {
 public:
  FakeStreams(bool inputTerminal, bool errorTerminal, int columns = 80)
      : inputTerminal_(inputTerminal), errorTerminal_(errorTerminal), columns_(columns) {}
  bool InputIsTerminal() override { return inputTerminal_; }
  bool ErrorIsTerminal() override { return errorTerminal_; }
  int Columns() override { return columns_; }
  // Appends, so a test that wants only the output of its next step clears the text first.
  void WriteError(std::string_view text) override { written += text; }
  bool ReadAnswer(std::string& line) override {
    // An empty queue stands for the end of input and leaves the line untouched.
    if (answers.empty()) return false;
    line = answers.front();
    answers.pop_front();
    return true;
  }

  // A running count and not a flag, so interrupts from before a certain moment can be told from
  // later ones.
  int Interrupts() override { return interrupts; }
  // Each pause of the countdown; a Ctrl-C comes at pause `interruptAt`.
  void Pause(std::chrono::milliseconds) override {
    // Returns at once, so a countdown takes no real time. The count is raised before the
    // comparison and starts at 1, so the default of -1 never matches.
    if (++pauses == interruptAt) ++interrupts;
  }

  std::string written;
  std::deque<std::string> answers;
  int interrupts = 0;
  int pauses = 0;
  int interruptAt = -1;

 private:
  bool inputTerminal_, errorTerminal_;
  int columns_;
};

TEST(ConsoleWindowTest, MessageBoxIsOneLineWithItsCaption) {
  FakeStreams streams(false, false);
  ConsoleWindow window(streams, false);
  EXPECT_FALSE(window.ErrorShown());
  EXPECT_EQ(window.MessageBox("Cannot open ZIP file", "Error", MessageIcon::Error,
                              MessageButtons::Ok, true),
            MessageAnswer::Ok);
  window.MessageBox("Error: No such file\r\nor directory \x1b[1m", "Error",
                    MessageIcon::Information, MessageButtons::Ok, false);
  // The line break \r\n becomes one space and the escape byte becomes "?", so a message can
  // neither split its line nor send control sequences to the terminal. The caption is put in front
  // even when the message already begins with the same word.
  EXPECT_EQ(streams.written,
            "Error: Cannot open ZIP file\n"
            "Error: Error: No such file or directory ?[1m\n");
  // Read after the information box, so a later harmless message must not reset the flag.
  EXPECT_TRUE(window.ErrorShown());
}

struct Question {
  bool inputTerminal;
  bool errorTerminal;
  bool assumeYes;
  std::deque<std::string> typed;
  MessageAnswer answer;
  bool declinedWithoutAsking;
  // Null means that nothing is written at all. Rows declined without asking do not use it, since
  // the test expects the "nobody" text for them.
  const char* shown;
};

TEST(ConsoleWindowTest, QuestionIsAskedOnATerminalAndAnsweredOtherwise) {
  const std::string q = "Tavrolunde: The file already exists. Overwrite? ";
  const std::string nobody = "No (nobody to ask: not on a terminal; --yes answers Yes)\n";
  // Asking needs both input and error on a terminal; with one missing the answer is No, even
  // though a "y" is waiting. Assuming yes comes before both checks. A typed answer counts without
  // regard to case or surrounding blanks, so " Yes \r" is Yes, and an empty line is No. At the end
  // of input the window writes the line break itself.
  const Question cases[] = {
      {true, true, false, {"y"}, MessageAnswer::Yes, false, "[y/N] "},
      {true, true, false, {" Yes \r"}, MessageAnswer::Yes, false, "[y/N] "},
      {true, true, false, {"yes  "}, MessageAnswer::Yes, false, "[y/N] "},
      {true, true, false, {"no"}, MessageAnswer::No, false, "[y/N] "},
      {true, true, false, {""}, MessageAnswer::No, false, "[y/N] "},
      {true, true, false, {}, MessageAnswer::No, false, "[y/N] \n"},  // end of input, Ctrl-C
      {false, true, false, {"y"}, MessageAnswer::No, true, ""},
      {true, false, false, {"y"}, MessageAnswer::No, true, ""},
      {false, false, true, {}, MessageAnswer::Yes, false, nullptr},
      {true, true, true, {}, MessageAnswer::Yes, false, nullptr},
  };
  for (const Question& c : cases) {
    SCOPED_TRACE(testing::Message() << c.inputTerminal << c.errorTerminal << c.assumeYes
                                    << (c.typed.empty() ? "<none>" : c.typed.front()));
    FakeStreams streams(c.inputTerminal, c.errorTerminal);
    streams.answers = c.typed;
    ConsoleWindow window(streams, c.assumeYes);
    EXPECT_EQ(window.MessageBox("The file already exists. Overwrite", "Tavrolunde",
                                MessageIcon::Question, MessageButtons::YesNo, true),
              c.answer);
    EXPECT_EQ(window.DeclinedWithoutAsking(), c.declinedWithoutAsking);
    // A typed no and an unasked No both count as declined; only the second also sets
    // DeclinedWithoutAsking.
    EXPECT_EQ(window.Declined(), c.answer == MessageAnswer::No);
    EXPECT_FALSE(window.ErrorShown());
    if (!c.shown) {
      EXPECT_EQ(streams.written, "");
    } else {
      EXPECT_EQ(streams.written, q + (c.declinedWithoutAsking ? nobody : c.shown));
    }
  }
}

TEST(ConsoleWindowTest, QuestionGetsOneQuestionMark) {
  FakeStreams streams(false, false);
  ConsoleWindow window(streams, false);
  // The literal is split because "b" is a hex digit: written in one piece, \x9c would swallow it.
  window.MessageBox("Die Datei existiert bereits. \xc3\x9c" "berschreiben?", "Tavrolunde",
                    MessageIcon::Question, MessageButtons::YesNo, true);
  // rfind from position 0 can match only at the start, so this tests a prefix and leaves the rest
  // of the notice open.
  EXPECT_EQ(streams.written.rfind("Tavrolunde: Die Datei existiert bereits. \xc3\x9c"
                                  "berschreiben? No (", 0),
            0u)
      << streams.written;
}

TEST(ConsoleWindowTest, ProgressLineIsDrawnOnATerminalOnlyWhenItChanged) {
  FakeStreams streams(false, true, 30);
  ConsoleWindow window(streams, false);
  window.SetStatusText("http://example.org/first.html");
  window.ShowProgress({37, 100, "http://example.org/first.html"});
  window.SetTitle("37% - Export - Tavrolunde");  // no part of the line
  window.RefreshProgress();
  // With 30 columns the line is cut to 29: "37% " takes 4 and leaves 25 characters of the address.
  // The free column keeps the terminal from wrapping, after which \r would no longer return to the
  // start of the drawn line. \033[K clears what a longer line left behind.
  EXPECT_EQ(streams.written, "\r37% http://example.org/first.\033[K");  // 29 columns

  streams.written.clear();
  window.RefreshProgress();
  // Setting the same text again must not cause a redraw.
  window.SetStatusText("http://example.org/first.html");
  window.RefreshProgress();
  EXPECT_EQ(streams.written, "");

  window.ShowProgress({0, 0, ""});  // no total: no percentage
  window.SetStatusText("Adding\x1b[2J index");
  window.RefreshProgress();
  EXPECT_EQ(streams.written, "\rAdding?[2J index\033[K");

  // A message erases the line first; the next refresh draws it again.
  streams.written.clear();
  window.MessageBox("Index is damaged", "Error", MessageIcon::Error, MessageButtons::Ok, true);
  window.RefreshProgress();
  EXPECT_EQ(streams.written, "\r\033[KError: Index is damaged\n\rAdding?[2J index\033[K");

  streams.written.clear();
  window.EndProgress();
  // A second end writes nothing, and a refresh after the end does not bring the line back.
  window.EndProgress();
  window.RefreshProgress();
  EXPECT_EQ(streams.written, "\r\033[K");
}

TEST(ConsoleWindowTest, NoProgressOffATerminal) {
  // Input is a terminal here and error is not, which shows that the error stream alone decides
  // about the progress line.
  FakeStreams streams(true, false);
  ConsoleWindow window(streams, false);
  window.ShowProgress({5, 100, "http://example.org/"});
  window.SetStatusText("http://example.org/");
  window.RefreshProgress();
  window.EndProgress();
  EXPECT_EQ(streams.written, "");
  // The status text is kept even when no line is drawn.
  EXPECT_EQ(window.Status(), "http://example.org/");
}

TEST(ConsoleWindowTest, JobFrameReadsPathAndOptionsAsFromTheWindow) {
  FakeStreams streams(false, false);
  ConsoleWindow window(streams, false);
  window.SetControlText(ids::kPathField, "/tmp/cache.zip");
  EXPECT_EQ(window.ControlText(ids::kPathField), "/tmp/cache.zip");

  window.CheckMenuItem(ids::kCmdShowAllUrls, platform::kMenuChecked);
  window.CheckMenuItem(ids::kCmdDontGenerateList, platform::kMenuUnchecked);
  window.CheckMenuItem(ids::kCmdShutDown, platform::kMenuChecked);
  const JobOptions options = app::CaptureJobOptions(window);
  EXPECT_EQ(options.ShowAllURLs, platform::kMenuChecked);
  EXPECT_EQ(options.DontGenerateList, platform::kMenuUnchecked);
  // This item was never set above, yet it reads as unchecked and not as missing.
  EXPECT_EQ(options.UseSystemColors, platform::kMenuUnchecked);
  EXPECT_EQ(options.ShutDownWhenDone, platform::kMenuChecked);
  // No menu item carries 40010; the menu functions report it as missing.
  EXPECT_EQ(options.WebSitesSelection, platform::kMenuMissing);
  EXPECT_EQ(window.CheckMenuItem(ids::kCmdWebSitesSelection, platform::kMenuChecked),
            platform::kMenuMissing);
  // The refused check just above must not have created the item.
  EXPECT_EQ(app::ReadCheckState(window, ids::kCmdWebSitesSelection), platform::kMenuMissing);
}

// The console's countdown is a notice that counts on its own; a Ctrl-C made
// before it began (the one that stopped the job) does not cancel it.
TEST(ConsoleWindowTest, PowerOffCountdownIsANoticeThatCtrlCCancels) {
  // The notice is written once, with the starting value: for 3 it reads "Off in 3 s." and no line
  // for 2 or 1 follows.
  const auto text = [](int seconds) { return "Off in " + std::to_string(seconds) + " s."; };
  struct Case {
    int interruptAt;
    bool timeRunsOut;
    const char* written;
  };
  const Case cases[] = {
      {-1, true, "Shut down: Off in 3 s. Ctrl-C cancels it.\n"},
      {12, false, "Shut down: Off in 3 s. Ctrl-C cancels it.\nThe shutdown was cancelled.\n"},
  };
  for (const Case& c : cases) {
    FakeStreams streams(false, false);
    streams.interrupts = 1;
    streams.interruptAt = c.interruptAt;
    ConsoleWindow window(streams, false);
    EXPECT_EQ(window.CountDownToPowerOff("Shut down", text, 3), c.timeRunsOut);
    EXPECT_EQ(streams.written, c.written);
    // Three seconds take 30 pauses, ten to a second. An interrupt at pause 12 ends the wait there,
    // within the second second, so a change in the length of a pause changes both numbers.
    EXPECT_EQ(streams.pauses, c.timeRunsOut ? 30 : 12);
    // Stays true after a cancelled countdown too, so it does not tell whether the time ran out;
    // the return value does.
    EXPECT_TRUE(window.CountdownBegun());
  }
}

}  // namespace
}  // namespace tavrolunde::console
