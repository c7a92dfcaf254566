// Language files for tests, written into a fresh temporary folder so that no
// test depends on the language files the program ships. The English fixture
// texts differ from their keys ("&File" for "File"), so a looked-up text and a
// key shown for a missing text can be told apart.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tavrolunde::testing {

using LanguageEntries = std::vector<std::pair<std::string, std::string>>;

inline const LanguageEntries& EnglishEntries() {
  static const LanguageEntries entries = {
      {"LanguageName", "English"},
      {"File", "&File"},
      {"FileExport", "&Export"},
      {"FileImport", "&Import"},
      {"FileExit", "E&xit"},
      {"Options", "&Options"},
      {"Low priority", "Low &priority"},
      {"Language", "&Language"},
      {"Don't generate a report", "&Don't generate a report"},
      {"Show all URLs in a report", "&Show all URLs in a report"},
      {"Use system colors in a report", "&Use system colors in a report"},
      {"Shut down Windows when done", "Shut down when done"},
      {"Help", "&Help"},
      {"About", "&About"},
      {"Path", "&Path:"},
      {"Export", "&Export"},
      {"Import", "&Import"},
      {"Exit", "E&xit"},
      {"Stop", "&Stop"},
      {"Error", "Error"},
      {"Select a file", "Select a cache archive"},
      {"Tavrolunde files", "Cache archives"},
      {"All Files", "All files"},
      {"Calculating cache size", "Calculating cache size..."},
      {"Cache size", "Cache size"},
      {"TitleExport", "Exporting"},
      {"TitleImport", "Importing"},
      {"License", "First paragraph.\\r\\n\\r\\nSecond paragraph."},
  };
  return entries;
}

inline const LanguageEntries& GermanEntries() {
  static const LanguageEntries entries = {
      {"LanguageName", "Deutsch"},
      {"File", "&Datei"},
      {"FileExport", "&Exportieren"},
      {"FileImport", "&Importieren"},
      {"FileExit", "&Beenden"},
      {"Options", "&Optionen"},
      {"Low priority", "&Niedrige Priorität"},
      {"Language", "&Sprache"},
      {"Don't generate a report", "&Keinen Bericht erstellen"},
      {"Show all URLs in a report", "&Alle URLs im Bericht zeigen"},
      {"Use system colors in a report", "&Systemfarben im Bericht"},
      {"Shut down Windows when done", "Danach herunterfahren"},
      {"Help", "&Hilfe"},
      {"About", "&Info"},
      {"Path", "&Pfad:"},
      {"Export", "&Exportieren"},
      {"Import", "&Importieren"},
      {"Exit", "&Beenden"},
      {"Stop", "&Anhalten"},
      {"Error", "Fehler"},
      {"Select a file", "Datei wählen"},
      {"Tavrolunde files", "Cache-Archive"},
      {"All Files", "Alle Dateien"},
      {"Calculating cache size", "Cache-Größe wird berechnet"},
      {"Cache size", "Cache-Größe"},
      {"License", "Lizenz"},
      {"About Tavrolunde", "Über Tavrolunde"},
      {"Shuts down when done", "Fährt nach Abschluss herunter"},
  };
  return entries;
}

// A temporary folder standing in for the executable's folder.
class LanguageFolder {
 public:
  LanguageFolder() {
    static std::atomic<unsigned> counter{0};
    const auto base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const auto candidate =
          base / ("tavrolunde-lang-" + std::to_string(random()) + "-" + std::to_string(counter++));
      if (std::filesystem::create_directory(candidate)) {
        folder_ = candidate.string() + "/";
        return;
      }
    }
    throw std::runtime_error("no temporary language folder");
  }
  ~LanguageFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  LanguageFolder(const LanguageFolder&) = delete;
  LanguageFolder& operator=(const LanguageFolder&) = delete;

  // Ends with the path separator, as Session::languageFolder does.
  const std::string& Path() const { return folder_; }

  void WriteRaw(const std::string& name, const std::string& bytes) const {
    std::ofstream out(folder_ + name, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + name);
  }

  // A language file holding these entries under [Tavrolunde], in CRLF lines.
  void Write(const std::string& name, const LanguageEntries& entries) const {
    std::string text = "[Tavrolunde]\r\n";
    for (const auto& [key, value] : entries) text += key + "=" + value + "\r\n";
    WriteRaw(name, text);
  }

  void WriteEnglish(const std::string& name = "english.lng") const {
    Write(name, EnglishEntries());
  }
  void WriteGerman(const std::string& name = "german.lng") const { Write(name, GermanEntries()); }

 private:
  std::string folder_;
};

// The fixture's text for a key ("" when the fixture lacks it).
inline std::string FixtureText(const LanguageEntries& entries, const std::string& key) {
  for (const auto& [k, v] : entries) {
    if (k == key) return v;
  }
  return "";
}

}  // namespace tavrolunde::testing
