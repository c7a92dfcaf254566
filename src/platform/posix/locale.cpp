// The user's locale on Linux, read from the environment as the C library
// would (LC_ALL, then the category's variable, then LANG). Only the locales
// installed on the machine can be opened, so the language name falls back to
// a table of language codes, and the formats to the C locale's forms (the
// ones the Windows services give for en-US).
#include "platform/locale.h"

#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "text/ascii.h"

namespace tavrolunde::platform {

namespace {

// The room counts the terminating zero, so 99 bytes of text fit. strftime_l returns 0 for a longer
// result, and Format then gives an empty string, not a cut one.
constexpr std::size_t kFormattedRoom = 100;

struct LanguageName {
  const char* code;
  const char* name;
};

// ISO 639-1 codes of the languages a desktop is most likely set to.
constexpr LanguageName kLanguages[] = {
    {"af", "Afrikaans"},  {"ar", "Arabic"},    {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"bn", "Bengali"},    {"bs", "Bosnian"},   {"ca", "Catalan"},    {"cs", "Czech"},
    {"cy", "Welsh"},      {"da", "Danish"},    {"de", "German"},     {"el", "Greek"},
    {"en", "English"},    {"eo", "Esperanto"}, {"es", "Spanish"},    {"et", "Estonian"},
    {"eu", "Basque"},     {"fa", "Persian"},   {"fi", "Finnish"},    {"fr", "French"},
    {"ga", "Irish"},      {"gl", "Galician"},  {"he", "Hebrew"},     {"hi", "Hindi"},
    {"hr", "Croatian"},   {"hu", "Hungarian"}, {"hy", "Armenian"},   {"id", "Indonesian"},
    {"is", "Icelandic"},  {"it", "Italian"},   {"ja", "Japanese"},   {"ka", "Georgian"},
    {"kk", "Kazakh"},     {"ko", "Korean"},    {"lt", "Lithuanian"}, {"lv", "Latvian"},
    {"mk", "Macedonian"}, {"ms", "Malay"},     {"mt", "Maltese"},    {"nb", "Norwegian"},
    {"nl", "Dutch"},      {"nn", "Norwegian"}, {"no", "Norwegian"},  {"pl", "Polish"},
    {"pt", "Portuguese"}, {"ro", "Romanian"},  {"ru", "Russian"},    {"sk", "Slovak"},
    {"sl", "Slovenian"},  {"sq", "Albanian"},  {"sr", "Serbian"},    {"sv", "Swedish"},
    {"sw", "Swahili"},    {"ta", "Tamil"},     {"th", "Thai"},       {"tr", "Turkish"},
    {"uk", "Ukrainian"},  {"ur", "Urdu"},      {"vi", "Vietnamese"}, {"zh", "Chinese"},
};

// A variable set to an empty value counts as unset: with LC_ALL="" and LANG=de_DE.UTF-8 the result
// is "de_DE.UTF-8". When none holds a value the result is empty, which IsCLocale takes for the C
// locale.
std::string LocaleFromEnvironment(std::initializer_list<const char*> variables) {
  for (const char* variable : variables) {
    if (const char* value = std::getenv(variable); value && *value) return value;
  }
  return {};
}

bool IsCLocale(const std::string& name) {
  return name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.");
}

// An installed locale for one category; released with the object.
class OpenLocale {
 public:
  // Get() is null both for a C locale name and for a locale newlocale cannot open. Callers must
  // test it before use, since null is what sends them to their built-in forms.
  OpenLocale(int mask, const std::string& name)
      : locale_(IsCLocale(name) ? locale_t{} : newlocale(mask, name.c_str(), locale_t{})) {}
  ~OpenLocale() {
    // freelocale must not be given a null locale.
    if (locale_) freelocale(locale_);
  }
  // A copy would hold the same locale_t and free it a second time.
  OpenLocale(const OpenLocale&) = delete;
  OpenLocale& operator=(const OpenLocale&) = delete;
  locale_t Get() const { return locale_; }

 private:
  locale_t locale_;
};

// The code ends at the territory, charset or modifier, whichever comes first: "pt_BR.UTF-8" gives
// "pt" and "sr@latin" gives "sr". A name with none of these is looked up whole, and a code the
// table lacks gives "English".
std::string NameFromCode(const std::string& locale) {
  const std::string code = ascii::Lowercased(locale.substr(0, locale.find_first_of("_.@")));
  for (const LanguageName& language : kLanguages) {
    if (code == language.code) return language.name;
  }
  return "English";
}

// The locale's time format without its seconds: "%H:%M:%S" -> "%H:%M",
// "%H時%M分%S秒" -> "%H時%M分".
std::string WithoutSeconds(std::string format) {
  // These two conversions contain the seconds without showing them, so they are spelled out before
  // the search below. Neither replacement contains the text searched for, so the inner loop ends.
  for (const auto& [whole, shorter] : {std::pair{"%T", "%H:%M"}, std::pair{"%r", "%I:%M %p"}}) {
    for (std::size_t at; (at = format.find(whole)) != std::string::npos;) {
      format.replace(at, 2, shorter);
    }
  }
  for (const char* seconds : {"%OS", "%S"}) {
    std::size_t at = format.find(seconds);
    if (at == std::string::npos) continue;
    std::size_t start = at, end = at + std::strlen(seconds);
    // With a separator before the seconds, just that one character goes with them, and what
    // follows stays: "%I:%M:%S %p" becomes "%I:%M %p".
    if (start > 0 && std::strchr(":. ", format[start - 1])) {
      --start;  // the separator before the seconds
    } else {
      // Without one, everything up to the next conversion goes. find gives npos when there is
      // none, which min turns into the end of the format.
      end = std::min(format.find('%', end), format.size());  // a unit word after them
    }
    format.erase(start, end - start);
  }
  return format;
}

// localtime_r fills the caller's struct, whereas localtime shares one buffer between threads.
std::tm LocalTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

std::string Format(const char* format, std::time_t when, locale_t locale) {
  const std::tm local = LocalTime(when);
  char text[kFormattedRoom];
  const std::size_t length = strftime_l(text, sizeof text, format, &local, locale);
  return std::string(text, length);
}

}  // namespace

std::string UserLanguageEnglishName() {
  // This takes the language of messages, not of dates: LC_TIME plays no part here, and LC_MESSAGES
  // none in the two formats below.
  const std::string name = LocaleFromEnvironment({"LC_ALL", "LC_MESSAGES", "LANG"});
  if (IsCLocale(name)) return "English";
  const OpenLocale locale(LC_IDENTIFICATION_MASK, name);
  if (locale.Get()) {
    // The text belongs to the open locale, so it is copied into the returned string before
    // `locale` is released.
    const char* language = nl_langinfo_l(_NL_IDENTIFICATION_LANGUAGE, locale.Get());
    if (language && *language) return language;
  }
  // Reached when the locale is not installed or its data names no language.
  return NameFromCode(name);
}

std::string FormatTimeNoSeconds(std::time_t when) {
  const OpenLocale locale(LC_TIME_MASK, LocaleFromEnvironment({"LC_ALL", "LC_TIME", "LANG"}));
  if (!locale.Get()) {
    const std::tm local = LocalTime(when);
    // Hours 0 and 12 both show as 12: 00:05 gives "12:05 AM" and 13:30 gives "1:30 PM".
    const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    return std::to_string(hour) + (local.tm_min < 10 ? ":0" : ":") + std::to_string(local.tm_min) +
           (local.tm_hour < 12 ? " AM" : " PM");
  }
  return Format(WithoutSeconds(nl_langinfo_l(T_FMT, locale.Get())).c_str(), when, locale.Get());
}

std::string FormatShortDate(std::time_t when) {
  const OpenLocale locale(LC_TIME_MASK, LocaleFromEnvironment({"LC_ALL", "LC_TIME", "LANG"}));
  if (!locale.Get()) {
    const std::tm local = LocalTime(when);
    // tm_mon counts from 0 and tm_year from 1900, and nothing is padded: 5 March 2024 gives
    // "3/5/2024".
    return std::to_string(local.tm_mon + 1) + "/" + std::to_string(local.tm_mday) + "/" +
           std::to_string(local.tm_year + 1900);
  }
  return Format(nl_langinfo_l(D_FMT, locale.Get()), when, locale.Get());
}

namespace {
// Atomic, so that one thread may set it while another reads it without a lock.
std::atomic<bool> systemTextsInUserLanguage{true};
}  // namespace

void SetSystemTextsInUserLanguage(bool usersOwn) { systemTextsInUserLanguage = usersOwn; }
bool SystemTextsInUserLanguage() { return systemTextsInUserLanguage; }


}  // namespace tavrolunde::platform
