// Qt's own texts (the standard buttons of message boxes, the file dialog)
// in the language of the current language file, from the translations that
// Qt ships (Debian's qt6-translations-l10n). A language file is named after
// its language in English ("german.lng"), which names Qt's catalogue.
#pragma once

#include <memory>
#include <string>

#include <QLocale>
#include <QTranslator>

namespace tavrolunde::ui {

// The language a language file is named after; QLocale::AnyLanguage when the
// name is no language Qt knows ("klingon.lng").
QLocale::Language LanguageOfFile(const std::string& languageFile);

class QtTranslations {
 public:
  QtTranslations();
  ~QtTranslations();
  QtTranslations(const QtTranslations&) = delete;
  QtTranslations& operator=(const QtTranslations&) = delete;

  // Installs Qt's translations for the language of the file, or removes them
  // for English, an unknown language or a language Qt has none for. Cheap
  // when the language is the one already followed.
  void Follow(const std::string& languageFile);

 private:
  QLocale::Language current_ = QLocale::English;
  std::unique_ptr<QTranslator> translator_;
};

}  // namespace tavrolunde::ui
