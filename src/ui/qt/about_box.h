// The About box: the program icon, the version line drawn as a link, the
// owner's notice, the licence text of the current language and OK. Only the
// version line reacts to a click.
#pragma once

#include <functional>

#include <QDialog>
#include <QWidget>

namespace tavrolunde::ui {

inline constexpr const char* kOwnersNotice = "Copyright \u00A9 2026 the Tavrolunde developers";

// The version line: its fixed text in the dialog font, underlined, blue on the
// dialog's face colour, like a link. Clicking it calls `clicked`.
class VersionLine : public QWidget {
  Q_OBJECT

 public:
  VersionLine(QWidget* parent, std::function<void()> clicked);
  QString Text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> clicked_;
};

class AboutBox : public QDialog {
  Q_OBJECT

 public:
  // `licenceText` as the language file gives it (CR LF line breaks).
  AboutBox(QWidget* owner, const QString& title, const QString& licenceText,
           std::function<void()> versionLineClicked);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tavrolunde::ui
