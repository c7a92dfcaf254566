// The language is chosen before the window gets its texts, and the stored
// options wait until the window has a menu to carry them; so the start is
// split into what needs no window and what is applied to one.
#include "app/start_up.h"

#include "app/job_control.h"
#include "app/settings_store.h"
#include "platform/locale.h"

namespace tavrolunde::app {

StartState StartWithoutWindow(Session& session) {
  StartState start;
  start.languages = lang::ListLanguageFiles(session);
  platform::Registry& registry = *session.registry;
  const std::string storedLanguage = LoadTextSetting(registry, kSettingsKey, kLanguageSetting);
  start.lastPath = LoadTextSetting(registry, kSettingsKey, kLastPathSetting);
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    start.options[i] = LoadNumberSetting(registry, kSettingsKey, kOptions[i].storedName,
                                         kOptions[i].firstRunValue);
  }
  if (!start.languages.empty()) {
    session.languageFile = lang::ChooseStartLanguage(start.languages, storedLanguage,
                                                     platform::UserLanguageEnglishName());
  }
  lang::MatchSystemTexts(session);
  return start;
}

void ApplyStoredOptions(Session& session, const OptionValues& stored) {
  platform::Window& window = *session.window;
  for (std::size_t i = 0; i < kOptions.size(); ++i) {
    const OptionSpec& option = kOptions[i];
    window.CheckMenuItem(option.command, stored[i] & platform::kMenuChecked);
    if (option.readAtStart) ValueIn(session, option) = ReadCheckState(window, option.command);
  }
}

}  // namespace tavrolunde::app
