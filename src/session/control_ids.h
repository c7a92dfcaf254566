// Control and command ids of the main window and the About box. Language
// files, settings and the Windows resource script all rely on these numbers.
#pragma once

namespace tavrolunde::ids {

// Main window controls.
inline constexpr int kImportButton = 1000;
inline constexpr int kExportButton = 1001;
inline constexpr int kPathField = 1002;
inline constexpr int kBrowseButton = 1003;
inline constexpr int kStatusBar = 1005;
inline constexpr int kPathLabel = 1006;
inline constexpr int kExitButton = 2;  // Exit, or Stop while a job runs

// Commands.
inline constexpr int kCmdExit = 2;
inline constexpr int kCmdImport = 1000;
inline constexpr int kCmdExport = 1001;
inline constexpr int kCmdBrowse = 1003;
inline constexpr int kCmdAbout = 1006;
inline constexpr int kCmdShowAllUrls = 40001;
inline constexpr int kCmdDontGenerateList = 40005;
inline constexpr int kCmdUseSystemColors = 40007;
inline constexpr int kCmdWebSitesSelection = 40010;  // no menu item carries it
inline constexpr int kCmdLowPriority = 40011;
inline constexpr int kCmdShutDown = 40017;
// Opens the newest site report; the window offers it once an import wrote one.
inline constexpr int kCmdOpenReport = 40020;
inline constexpr int kCmdFirstLanguage = 10000;
inline constexpr int kCmdLastLanguage = 10030;

// About box.
inline constexpr int kAboutOk = 1;
inline constexpr int kAboutLicence = 1004;
inline constexpr int kAboutVersionLine = 1007;

// Menu bar positions.
inline constexpr int kMenuFile = 0;
inline constexpr int kMenuOptions = 1;
inline constexpr int kMenuHelp = 2;

}  // namespace tavrolunde::ids
