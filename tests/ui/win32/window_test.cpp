// The Win32 window as a user meets it, driven by window messages: the
// resource templates carry every control the program addresses, start-up
// fills the window from the language and the settings, menu commands flip
// their marks and switch the language, and Exit stores the settings.
#include <fstream>

#include "app/settings_store.h"
#include "platform/paths.h"
#include "session/control_ids.h"
#include "win32_fixture.h"

namespace tavrolunde::testing {
namespace {

std::string ClassOf(HWND window) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

TEST_F(Win32WindowTest, TemplateCarriesEveryControlTheProgramAddresses) {
  const struct {
    int id;
    const char* windowClass;
  } controls[] = {
      {ids::kPathLabel, "Static"},          {ids::kPathField, "Edit"},
      {ids::kBrowseButton, "Button"},       {ids::kExportButton, "Button"},
      {ids::kImportButton, "Button"},       {ids::kExitButton, "Button"},
      {ids::kStatusBar, STATUSCLASSNAMEA},
  };
  for (const auto& control : controls) {
    ASSERT_NE(Control(control.id), nullptr) << control.id;
    EXPECT_STRCASEEQ(ClassOf(Control(control.id)).c_str(), control.windowClass) << control.id;
  }
  const LONG style = GetWindowLongA(Main(), GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & (WS_MAXIMIZEBOX | WS_THICKFRAME));
  EXPECT_FALSE(IsWindowVisible(Main())) << "shown only once its texts are set";
}

TEST_F(Win32WindowTest, StartUpFillsTheWindowFromLanguageAndSettings) {
  ASSERT_TRUE(logic.Initialise());

  EXPECT_TRUE(IsWindowVisible(Main()));
  EXPECT_EQ(WindowText(Main()), "Tavrolunde");
  EXPECT_NE(SendMessageA(Main(), WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_EQ(WindowText(Control(ids::kPathField)), platform::DefaultArchivePath());
  EXPECT_EQ(WindowText(Control(ids::kExportButton)), "&Export");
  const std::string status = StatusText();
  EXPECT_EQ(status.rfind("Cache size = ", 0), 0u) << status;
  EXPECT_EQ(status.substr(status.size() - 3), " MB") << status;

  HMENU bar = GetMenu(Main());
  EXPECT_EQ(MenuText(bar, ids::kCmdShutDown, MF_BYCOMMAND), "Shut down when done");
  for (int command : {ids::kCmdDontGenerateList, ids::kCmdLowPriority}) EXPECT_TRUE(Checked(command)) << command;
  for (int command : {ids::kCmdShowAllUrls, ids::kCmdUseSystemColors, ids::kCmdShutDown}) {
    EXPECT_FALSE(Checked(command)) << command;
  }
  // The Language submenu: one radio item per file, the current one marked.
  HMENU languagesMenu = GetSubMenu(GetSubMenu(bar, ids::kMenuOptions), 0);
  ASSERT_EQ(GetMenuItemCount(languagesMenu), 2);
  EXPECT_EQ(MenuText(languagesMenu, 0, MF_BYPOSITION), "English");
  MENUITEMINFOA english{};
  english.cbSize = sizeof english;
  english.fMask = MIIM_FTYPE | MIIM_STATE;
  GetMenuItemInfoA(languagesMenu, 0, TRUE, &english);
  EXPECT_TRUE(english.fType & MFT_RADIOCHECK);
  EXPECT_TRUE(english.fState & MFS_CHECKED);

  HMENU system = GetSystemMenu(Main(), FALSE);
  const int last = GetMenuItemCount(system) - 1;
  EXPECT_EQ(static_cast<int>(GetMenuItemID(system, last)), ids::kCmdAbout);
  EXPECT_EQ(MenuText(system, last, MF_BYPOSITION), "&About");
}

TEST_F(Win32WindowTest, MenuCommandsFlipMarksAndSwitchTheLanguage) {
  ASSERT_TRUE(logic.Initialise());

  Command(ids::kCmdShowAllUrls);
  EXPECT_TRUE(Checked(ids::kCmdShowAllUrls));
  Command(ids::kCmdShowAllUrls);
  EXPECT_FALSE(Checked(ids::kCmdShowAllUrls));

  Command(ids::kCmdFirstLanguage + 1);  // german.lng, second by name
  EXPECT_EQ(WindowText(Control(ids::kExportButton)), "&Exportieren");
  EXPECT_EQ(MenuText(GetMenu(Main()), ids::kMenuFile, MF_BYPOSITION), "&Datei");
  EXPECT_TRUE(Checked(ids::kCmdDontGenerateList)) << "re-texting keeps the marks";
  EXPECT_EQ(answerer.Unexpected(), 0);
}

TEST_F(Win32WindowTest, ExitButtonStoresTheSettingsAndDestroysTheWindow) {
  ASSERT_TRUE(logic.Initialise());
  const std::string path = profile.Folder() + "\\kept.zip";
  SetWindowTextA(Control(ids::kPathField), path.c_str());
  Command(ids::kCmdUseSystemColors);

  Click(ids::kExitButton);

  EXPECT_TRUE(window.Dialog().Destroyed());
  platform::Registry& registry = *session().registry;
  EXPECT_EQ(app::LoadTextSetting(registry, app::kSettingsKey, app::kLastPathSetting), path);
  EXPECT_EQ(app::LoadNumberSetting(registry, app::kSettingsKey, "UseSystemColors", 0), 8u);
  EXPECT_EQ(app::LoadNumberSetting(registry, app::kSettingsKey, "WebSitesSelection", 0), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace tavrolunde::testing
