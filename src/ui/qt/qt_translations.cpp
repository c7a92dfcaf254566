// Loaded on the user interface thread only, before a dialog with Qt's own
// texts is built; a translator is never swapped while such a dialog shows,
// since every one of them is modal.
#include "ui/qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include "text/ascii.h"

namespace tavrolunde::ui {

QLocale::Language LanguageOfFile(const std::string& languageFile) {
  const std::string lower = ascii::Lowercased(languageFile);
  const std::string name = lower.substr(0, lower.find(".lng"));
  for (int value = QLocale::C + 1; value <= QLocale::LastLanguage; ++value) {
    const auto language = static_cast<QLocale::Language>(value);
    if (ascii::EqualsIgnoringCase(QLocale::languageToString(language).toStdString(), name)) {
      return language;
    }
  }
  return QLocale::AnyLanguage;
}

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations() {
  if (translator_) QCoreApplication::removeTranslator(translator_.get());
}

void QtTranslations::Follow(const std::string& languageFile) {
  const QLocale::Language language = LanguageOfFile(languageFile);
  if (language == current_) return;
  current_ = language;
  if (translator_) {
    QCoreApplication::removeTranslator(translator_.get());
    translator_.reset();
  }
  if (language == QLocale::English || language == QLocale::AnyLanguage) return;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QLocale(language), QStringLiteral("qt"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return;  // Qt's texts stay English, as without the translations package
  }
  QCoreApplication::installTranslator(translator.get());
  translator_ = std::move(translator);
}

}  // namespace tavrolunde::ui
