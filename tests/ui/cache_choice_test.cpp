// The "Cache:" choice of the Linux window: the own store and the browser
// caches found for the user, the stored one chosen again at start, a new
// choice switching the jobs' cache and recounting its size, the choice locked
// while a job runs, and the choice stored when the window closes.
// TAVROLUNDE_SHOTS=DIR keeps a picture of the window with the list open.
#include <QComboBox>
#include <QAbstractItemView>
#include <QLabel>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>

#include <filesystem>
#include <fstream>

#include "app/settings_store.h"
#include "feedback/job_feedback.h"
#include "qt_fixture.h"
#include "session/control_ids.h"
#include "support/scratch.h"

namespace tavrolunde::testing {
namespace {

class CacheChoiceTest : public QtProgramTest {
 protected:
  CacheChoiceTest() {
    for (const char* folder : {"chromium/Default", "google-chrome/Profile 1"}) {
      std::filesystem::create_directories(home_ / (std::string("cache/") + folder + "/Cache/Cache_Data"));
      std::filesystem::create_directories(home_ / (std::string("config/") + folder));
    }
    session().chooseCache = [this](const std::string& name) {
      chosen_.push_back(name);
      return name != "refused";
    };
  }

  QComboBox* Choice() { return dialog().CacheChoice(); }
  QStringList Labels() {
    QStringList labels;
    for (int i = 0; i < Choice()->count(); ++i) labels.append(Choice()->itemText(i));
    return labels;
  }
  void Choose(int index) {
    Choice()->setCurrentIndex(index);
    emit Choice()->activated(index);
  }

  ScratchFolder home_;
  ScopedEnv homeVariable_{"HOME", home_.Path()};
  ScopedEnv configVariable_{"XDG_CONFIG_HOME", home_ / "config"};
  ScopedEnv cacheVariable_{"XDG_CACHE_HOME", home_ / "cache"};
  std::vector<std::string> chosen_;
};

TEST_F(CacheChoiceTest, OffersTheFoundCachesAndUsesTheStoredOne) {
  app::SaveTextSetting(*session().registry, app::kSettingsKey, app::kCacheSetting, "chrome:Profile 1");
  session().languageFolder = TAVROLUNDE_SOURCE_DIR "/lang/";  // the real texts, for the picture
  ASSERT_TRUE(logic.Initialise());
  EXPECT_TRUE(Choice()->isVisible());
  EXPECT_EQ(Labels(), (QStringList{"Tavrolunde", "Chromium (Default)", "Google Chrome (Profile 1)"}));
  EXPECT_EQ(Choice()->currentIndex(), 2);
  EXPECT_EQ(chosen_, (std::vector<std::string>{"chrome:Profile 1"}));
  // The row sits below the buttons, inside the grown window.
  EXPECT_GT(Choice()->geometry().top(), Control(ids::kExportButton)->geometry().bottom());
  EXPECT_LE(Choice()->geometry().bottom(), dialog().centralWidget()->height());

  if (const char* shots = std::getenv("TAVROLUNDE_SHOTS")) {
    Choice()->showPopup();
    QWidget* popup = Choice()->view()->window();
    WaitFor([popup] { return popup->isVisible(); }, 2000);
    QImage picture;
    if (QGuiApplication::platformName() == "xcb") {  // a display: what it shows, frame and all
      QTest::qWait(300);
      const QRect area = dialog().frameGeometry().united(popup->frameGeometry()).adjusted(-8, -8, 8, 8);
      picture = dialog().screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    } else {  // off screen the list is a window of its own, drawn onto the window's picture
      picture = dialog().grab().toImage();
      QPainter painter(&picture);
      painter.drawPixmap(dialog().mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
    }
    picture.save(QString::fromUtf8(shots) + "/window-cache-choice.png");
    Choice()->hidePopup();
  }
}

TEST_F(CacheChoiceTest, AChoiceSwitchesTheCacheAndIsStoredOnClosing) {
  ASSERT_TRUE(logic.Initialise());
  EXPECT_EQ(Choice()->currentIndex(), 0);
  EXPECT_TRUE(chosen_.empty());
  SetStatusText(session(), "");
  Choose(1);
  EXPECT_EQ(chosen_, (std::vector<std::string>{"chromium"}));
  EXPECT_TRUE(dialog().StatusLabel()->text().startsWith("Cache size"));
  logic.OnCommand(ids::kCmdExit);
  EXPECT_EQ(app::LoadTextSetting(*session().registry, app::kSettingsKey, app::kCacheSetting), "chromium");
}

TEST_F(CacheChoiceTest, ARefusedChoiceKeepsTheCacheInUse) {
  ASSERT_TRUE(logic.Initialise());
  session().chooseCache = [this](const std::string& name) {
    chosen_.push_back(name);
    return false;
  };
  Choose(2);
  EXPECT_EQ(chosen_, (std::vector<std::string>{"chrome:Profile 1"}));
  EXPECT_EQ(Choice()->currentIndex(), 0);
}

TEST_F(CacheChoiceTest, IsLockedWithTheButtonsWhileAJobRuns) {
  ASSERT_TRUE(logic.Initialise());
  LockControls(session());
  EXPECT_FALSE(Choice()->isEnabled());
  UnlockControls(session());
  EXPECT_TRUE(Choice()->isEnabled());
}

TEST_F(QtProgramTest, NoChoiceRowWhereNoCacheCanBeChosen) {
  ASSERT_TRUE(logic.Initialise());
  EXPECT_FALSE(dialog().CacheChoice()->isVisible());
}

}  // namespace
}  // namespace tavrolunde::testing
