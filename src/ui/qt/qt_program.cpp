// The program with the Qt window. The window loop can also end from outside
// (the desktop session quits the application) while a job runs; the window is
// then detached before the job control waits for the worker, so the worker's
// remaining window calls fail instead of waiting for this thread forever.
#include "ui/qt/qt_program.h"

#include <QApplication>
#include <QMessageBox>
#include <QtGlobal>

#include <optional>

#include "app/program.h"
#include "app/window_run.h"
#include "ui/qt/program_icon.h"
#include "ui/qt/qt_window.h"

namespace tavrolunde {

namespace {

void ShowStartupError(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption), QString::fromStdString(text),
                  QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

// The toolkit reports a display it cannot open with a fatal message while the
// application object is built, and aborts right after the message handler
// returns; the handler is the one place to end the process more gently.
NoDisplayExit noDisplayExit = nullptr;
QtMessageHandler previousHandler = nullptr;

void EndOnFatalMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg && noDisplayExit) noDisplayExit();
  previousHandler(type, context, message);
}

// The application object, built while a fatal message means "no display".
class GuardedApplication {
 public:
  GuardedApplication(int& argc, char** argv, NoDisplayExit noDisplay) {
    noDisplayExit = noDisplay;
    previousHandler = qInstallMessageHandler(EndOnFatalMessage);
    application_.emplace(argc, argv);
    qInstallMessageHandler(previousHandler);
    noDisplayExit = nullptr;
  }

 private:
  std::optional<QApplication> application_;
};

void RunMainWindow(Session& session) {
  ui::QtWindow window;
  // The name changes only on this thread, while no job runs.
  window.FollowLanguage([&session] { return session.languageFile; });
  app::RunMainWindowOn(session, window);
}

}  // namespace

int RunQtProgram(int argc, char** argv, const platform::Profile& profile, NoDisplayExit noDisplay) {
  GuardedApplication application(argc, argv, noDisplay);
  QApplication::setApplicationName(QStringLiteral("Tavrolunde"));
  QApplication::setApplicationVersion(QString::fromUtf8(kProgramVersion.data(), kProgramVersion.size()));
  QApplication::setWindowIcon(ui::ProgramIcon());
  // The window ends the program by being destroyed, never by being closed.
  QApplication::setQuitOnLastWindowClosed(false);

  app::ProgramPorts ports;
  ports.profile = profile;
  ports.showStartupError = ShowStartupError;
  ports.runMainWindow = RunMainWindow;
  return app::RunProgram(ports);
}

}  // namespace tavrolunde
