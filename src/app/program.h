// The program's start-up and shut-down around the main window, shared by every
// front-end that opens it: the temporary folder, the profile's services, the
// URL history (its failure ends the program before any window exists), then
// the window until it is destroyed. The front-end supplies the window.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "session/session.h"
#include "platform/profile.h"

namespace tavrolunde::app {

// Shown without a window and without looking up a language: none is loaded
// yet. The text is the history port's own (platform::UrlHistoryFailureText).
inline constexpr const char* kHistoryFailedCaption = "Error";

// The services of one profile wired into a Session. The history is opened
// first; when it cannot be, nothing else is opened and HistoryOpened() is
// false.
class ProgramResources {
 public:
  // An empty languageFolder searches the program's own language folders.
  ProgramResources(const platform::Profile& profile, std::string languageFolder,
                   platform::System& system);
  ~ProgramResources();
  ProgramResources(const ProgramResources&) = delete;
  ProgramResources& operator=(const ProgramResources&) = delete;

  bool HistoryOpened() const { return history_ != nullptr; }
  // Why the history could not be opened, in the platform's terms.
  const std::string& HistoryFailure() const { return historyFailure_; }
  // session().chooseCache: the cache and history of the named cache replace
  // the open ones; the profile's settings stay.
  bool SwitchCache(const std::string& name);
  static std::unique_ptr<platform::UrlCache> OpenChosenCache(const platform::Profile& profile);
  // session().window stays null: the front-end points it at its window.
  Session& session() { return session_; }

 private:
  void UseHolderOf(const platform::CacheChoice& choice);

  platform::Profile profile_;
  std::unique_ptr<platform::UrlHistory> history_;
  std::string historyFailure_;
  std::unique_ptr<platform::UrlCache> cache_;
  std::unique_ptr<platform::Registry> registry_;
  Session session_;
};

struct ProgramPorts {
  // An error box without an owner, for the failure before the window exists.
  std::function<void(const std::string& text, const std::string& caption)> showStartupError;

  // Runs the main window on this thread (the user interface thread) and
  // returns when it has been destroyed. The usual body:
  //   FrontEndWindow window(...);           // implements platform::Window
  //   session.window = &window;
  //   JobControl jobs(session);
  //   MainWindow logic(session, jobs);      // the window forwards commands here
  //   if (logic.Initialise()) RunLoopUntilDestroyed();
  // JobControl is destroyed before the window, so a worker is never left
  // calling a window that is gone.
  std::function<void(Session& session)> runMainWindow;

  // Left empty, the real ones: the process's services, the user's profile
  // (TAVROLUNDE_PROFILE or the standard folders) and the program's language
  // folders (beside the executable, then the install tree).
  platform::System* system = nullptr;
  std::optional<platform::Profile> profile;
  std::string languageFolder;
};

// Start-up, the window, shut-down. Returns 0 in every case, as the program's
// exit code.
int RunProgram(const ProgramPorts& ports);

}  // namespace tavrolunde::app
