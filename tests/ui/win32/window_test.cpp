// The Win32 window as a user meets it, driven by window messages: the
// resource templates carry every control the program addresses, start-up
// fills the window from the language and the settings, menu commands flip
// their marks and switch the language, and Exit stores the settings.
#include <fstream>

#include <windows.h>
#include <commctrl.h>

#include "app/settings_store.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/win32/wide_text.h"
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

// While the power-off is armed the status bar says so in a part of its own,
// and the job's texts keep the first part.
TEST_F(Win32WindowTest, StatusBarShowsAnArmedPowerOff) {
  ASSERT_TRUE(logic.Initialise());
  HWND bar = GetDlgItem(Main(), ids::kStatusBar);
  ASSERT_NE(bar, nullptr);
  Command(ids::kCmdShutDown);
  ASSERT_EQ(SendMessageA(bar, SB_GETPARTS, 0, 0), 2);
  char text[256] = {};
  SendMessageA(bar, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Shuts down when done");
  Command(ids::kCmdShutDown);
  EXPECT_EQ(SendMessageA(bar, SB_GETPARTS, 0, 0), 1);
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

std::wstring MenuTextW(HMENU menu, UINT item, UINT flags) {
  wchar_t text[256] = L"";
  GetMenuStringW(menu, item, text, 256, flags);
  return text;
}

std::wstring WindowTextW(HWND window) {
  wchar_t text[256] = L"";
  GetWindowTextW(window, text, 256);
  return text;
}

// Language files are UTF-8, and the window shows every letter as the file
// has it: the Language menu in any language, and the texts of the chosen one.
TEST_F(Win32WindowTest, TextsShowAsTheLanguageFilesWriteThem) {
  languages.Write("french.lng", {{"LanguageName", "Fran\xC3\xA7" "ais"},
                                 {"Low priority", "Priorit\xC3\xA9 &basse"},
                                 {"Export", "&Exporter \xE2\x86\x92"}});
  ASSERT_TRUE(logic.Initialise());
  HMENU bar = GetMenu(Main());
  HMENU languagesMenu = GetSubMenu(GetSubMenu(bar, ids::kMenuOptions), 0);
  ASSERT_EQ(GetMenuItemCount(languagesMenu), 3);
  EXPECT_EQ(MenuTextW(languagesMenu, 1, MF_BYPOSITION), L"Fran\u00E7" L"ais");

  Command(ids::kCmdFirstLanguage + 1);  // french.lng, second by name
  EXPECT_EQ(MenuTextW(bar, ids::kCmdLowPriority, MF_BYCOMMAND), L"Priorit\u00E9 &basse");
  EXPECT_EQ(WindowTextW(Control(ids::kExportButton)), L"&Exporter \u2192");
  EXPECT_EQ(answerer.Unexpected(), 0);
}

// A path typed into the field keeps every letter on its way to the archive.
TEST_F(Win32WindowTest, ExportIntoAFolderWithAnAccentedName) {
  ASSERT_TRUE(logic.Initialise());
  for (const std::string name : {"J\xC3\xBCrgen", "caf\xC3\xA9", "\xCE\xB1\xCE\xB2", "\xE6\xA1\xA3"}) {
    SCOPED_TRACE(name);
    const std::string folder = profile.Folder() + "\\" + name;
    ASSERT_TRUE(platform::CreateDirectories(folder));
    const std::string archive = folder + "\\cache.zip";
    SetWindowTextW(Control(ids::kPathField), platform::win32::Wide(archive).c_str());
    Click(ids::kExportButton);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_TRUE(platform::FileExists(archive));
    EXPECT_EQ(StatusText().rfind("Exported ", 0), 0u) << StatusText();
  }
  EXPECT_EQ(answerer.Unexpected(), 0);
}

}  // namespace
}  // namespace tavrolunde::testing
