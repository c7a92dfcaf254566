// The window's dialogs under a user's hand: a job's question box comes up
// while the controls are locked and its answer decides, the browse button's
// open-file dialog fills the path field, and the About box shows the licence
// and opens the web page from its version line.
#include <algorithm>

#include "platform/paths.h"
#include "session/control_ids.h"
#include "win32_fixture.h"

namespace tavrolunde::testing {
namespace {

constexpr const char* kOldArchive = "not replaced";

class Win32DialogTest : public Win32WindowTest {
 protected:
  std::string ArchivePath() const { return profile.Folder() + "\\cache.zip"; }
  void SetPath(const std::string& path) { SetWindowTextA(Control(ids::kPathField), path.c_str()); }
  bool Enabled(int id) { return IsWindowEnabled(Control(id)) != 0; }
  bool MenuBarEnabled(int position) {
    return (GetMenuState(GetMenu(Main()), position, MF_BYPOSITION) & MF_GRAYED) == 0;
  }
};

TEST_F(Win32DialogTest, OverwriteQuestionComesUpOnTheLockedWindowAndItsAnswerDecides) {
  profile.AddEntry("http://example.com/page.html", "<p>page</p>");
  WriteFileBytes(ArchivePath(), kOldArchive);
  ASSERT_TRUE(logic.Initialise());
  SetPath(ArchivePath());

  struct {
    std::string stopText;
    bool fieldEnabled = true;
    bool menuEnabled = true;
    HWND owner = nullptr;
  } whileAsked;
  answerer.Then([&](HWND box) {
    whileAsked = {WindowText(Control(ids::kExitButton)), Enabled(ids::kPathField), MenuBarEnabled(1),
                  GetWindow(box, GW_OWNER)};
    return IDNO;
  });
  Click(ids::kExportButton);
  ASSERT_TRUE(WaitForIdle());

  ASSERT_EQ(answerer.Seen().size(), 1u);
  EXPECT_EQ(answerer.Seen()[0].caption, "Tavrolunde");
  EXPECT_EQ(answerer.Seen()[0].text, "The file already exists. Overwrite\n" + ArchivePath());
  EXPECT_EQ(whileAsked.stopText, "&Stop");
  EXPECT_FALSE(whileAsked.fieldEnabled);
  EXPECT_FALSE(whileAsked.menuEnabled);
  EXPECT_EQ(whileAsked.owner, Main());
  EXPECT_EQ(ReadFileBytes(ArchivePath()), kOldArchive);
  EXPECT_EQ(WindowText(Control(ids::kExitButton)), "E&xit");
  EXPECT_TRUE(Enabled(ids::kPathField));
  EXPECT_TRUE(MenuBarEnabled(1));

  answerer.ThenPress(IDYES);
  Command(ids::kCmdExport);  // File > Export
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(ReadFileBytes(ArchivePath()).substr(0, 2), "PK");
  EXPECT_EQ(WindowText(Main()), "Tavrolunde");
  EXPECT_EQ(StatusText(), "Exported 1 entries") << "the result stays in the status bar";
  EXPECT_EQ(answerer.Unexpected(), 0);
}

// The field of the open-file dialog's file name: the edit inside the name
// box (cmb13, a ComboBoxEx) on Windows and in Wine; edt1 in older dialogs.
HWND FileNameField(HWND dialog) {
  HWND box = GetDlgItem(dialog, 0x47C);
  if (box == nullptr) return GetDlgItem(dialog, 0x480);
  HWND field = nullptr;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM found) {
        char name[16] = "";
        GetClassNameA(child, name, sizeof name);
        if (std::string(name) != "Edit") return TRUE;
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&field));
  return field;
}

TEST_F(Win32DialogTest, BrowseButtonPutsTheChosenFileIntoThePathField) {
  ASSERT_TRUE(logic.Initialise());
  // As a user types it: the dialog takes no '/' in a name.
  std::string chosen = profile.Folder() + "\\new archive.zip";
  std::replace(chosen.begin(), chosen.end(), '/', '\\');

  answerer.ThenPress(IDCANCEL);
  Click(ids::kBrowseButton);
  EXPECT_EQ(WindowText(Control(ids::kPathField)), platform::DefaultArchivePath());

  answerer.Then([&](HWND dialog) {
    HWND field = FileNameField(dialog);
    // Without a name OK would only look around and the dialog stay open.
    if (field == nullptr) return IDCANCEL;
    SetWindowTextA(field, chosen.c_str());
    return IDOK;
  });
  Click(ids::kBrowseButton);
  EXPECT_EQ(WindowText(Control(ids::kPathField)), chosen) << "a new file may be named";

  ASSERT_EQ(answerer.Seen().size(), 2u);
  EXPECT_EQ(answerer.Seen()[0].caption, "Select a cache archive");
  EXPECT_EQ(answerer.Unexpected(), 0);
}

TEST_F(Win32DialogTest, AboutBoxShowsTheLicenceAndItsVersionLineOpensThePage) {
  ASSERT_TRUE(logic.Initialise());
  std::string licence;
  LONG versionLineStyle = 0;
  answerer.Then([&](HWND box) {
    licence = ItemText(box, ids::kAboutLicence);
    HWND versionLine = GetDlgItem(box, ids::kAboutVersionLine);
    versionLineStyle = GetWindowLongA(versionLine, GWL_STYLE);
    SendMessageA(box, WM_COMMAND, MAKEWPARAM(ids::kAboutVersionLine, STN_CLICKED),
                 reinterpret_cast<LPARAM>(versionLine));
    return IDOK;
  });

  SendMessageA(Main(), WM_SYSCOMMAND, ids::kCmdAbout, 0);  // the window menu's About

  ASSERT_EQ(answerer.Seen().size(), 1u);
  EXPECT_EQ(answerer.Seen()[0].caption, "About Tavrolunde");
  EXPECT_EQ(licence, "First paragraph.\r\n\r\nSecond paragraph.");
  EXPECT_EQ(versionLineStyle & SS_TYPEMASK, SS_OWNERDRAW) << "drawn as a link by the box";
  EXPECT_TRUE(versionLineStyle & SS_NOTIFY);
  const std::vector<std::string> actions = profile.system().Actions();
  EXPECT_EQ(std::count(actions.begin(), actions.end(), "OpenUrl(" + std::string(app::kWebPage) + ")"), 1);
}

}  // namespace
}  // namespace tavrolunde::testing
