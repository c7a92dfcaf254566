// The Qt window over a temporary profile and the English and German language
// fixtures. One application object serves the whole test program; with no
// display named the windows are drawn off screen.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <QAction>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "app/job_control.h"
#include "app/main_window.h"
#include "lang/language_fixture.h"
#include "support/test_profile.h"
#include "ui/qt/menu_access.h"
#include "ui/qt/qt_window.h"

namespace tavrolunde::testing {

// Waits while the user interface thread keeps handling events.
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 60000) {
  return QTest::qWaitFor(condition, milliseconds);
}

class QtWindowTest : public ::testing::Test {
 protected:
  QtWindowTest() {
    setenv("LC_ALL", "C", 1);
    languages.WriteEnglish();
    languages.WriteGerman();
    session().languageFolder = languages.Path();
    session().window = &window;
  }

  Session& session() { return profile.session(); }
  ui::MainDialog& dialog() { return window.Dialog(); }
  QWidget* Control(int id) { return dialog().Control(id); }
  QPushButton* Button(int id) { return qobject_cast<QPushButton*>(Control(id)); }
  QAction* Action(int command) { return ui::FindCommand(dialog().menuBar(), command); }
  QAction* SystemAction(int command) { return ui::FindCommand(dialog().SystemMenu(), command); }
  QAction* MenuBarPopup(int position) { return dialog().menuBar()->actions().at(position); }

  LanguageFolder languages;
  TestProfile profile;
  ui::QtWindow window;
};

// The window driven by the program's own logic, as the program runs it.
class QtProgramTest : public QtWindowTest {
 protected:
  QtProgramTest() : jobs(session()), logic(session(), jobs) {
    window.SetCommands({[this](int command) { logic.OnCommand(command); },
                        [this](int command) { logic.OnSystemCommand(command); },
                        [this] { logic.OnVersionLineClicked(); },
                        [this] { logic.OnCloseBox(); },
                        [this](std::size_t index) { logic.OnCacheChosen(index); }});
  }
  ~QtProgramTest() override {
    if (jobs.Running()) {
      jobs.RequestStop();
      WaitForIdle();
    }
    window.SetCommands({});
    window.Detach();
  }

  bool WaitForIdle() {
    return WaitFor([this] { return !jobs.Running(); });
  }

  app::JobControl jobs;
  app::MainWindow logic;
};

}  // namespace tavrolunde::testing
