// The archive is outside input: its URLs and entry names are escaped before
// they reach the terminal. The typed path is the user's: it is printed as
// typed, a Windows path with its single backslashes, only its control
// characters made harmless.
#include "ui/console/archive_commands.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/terminal.h"
#include "transfer/archive_contents.h"
#include "ui/console/help_text.h"
#include "ui/console/job_result.h"
#include "ui/console/standard_output.h"
#include "ui/console/terminal_text.h"

namespace tavrolunde::console {

namespace {

void PrintError(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

struct CivilDate {
  int64_t year;
  unsigned month;
  unsigned day;
};

// The proleptic Gregorian date of a day counted from 1970-01-01, for any day
// a 64-bit FILETIME can reach (its years go past 9999).
CivilDate CivilFromDays(int64_t days) {
  days += 719468;  // from 0000-03-01, so that a leap day ends each cycle year
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<uint64_t>(days - era * 146097);
  const uint64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const uint64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const uint64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const auto day = static_cast<unsigned>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  const int64_t year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

// "2026-12-13T23:04:31Z" for a FILETIME, which counts from 1601-01-01 UTC.
std::string UtcIsoTime(FileTime time) {
  constexpr uint64_t kTicksPerSecond = 10'000'000;
  constexpr int64_t kDaysFrom1601To1970 = 134774;
  const uint64_t seconds = ToTicks(time) / kTicksPerSecond;
  const auto secondOfDay = static_cast<unsigned>(seconds % 86400);
  const CivilDate date = CivilFromDays(static_cast<int64_t>(seconds / 86400) - kDaysFrom1601To1970);
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02u:%02u:%02uZ",
                static_cast<long long>(date.year), date.month, date.day, secondOfDay / 3600,
                secondOfDay / 60 % 60, secondOfDay % 60);
  return text;
}

std::string EntryLine(const transfer::IndexRecord& record, const archive::EntryInfo& info) {
  char fields[48];
  std::snprintf(fields, sizeof fields, "%08x %10lld ", static_cast<unsigned>(record.entryType),
                static_cast<long long>(info.uncompressedSize));
  return fields + UtcIsoTime(record.lastModified) + " " + EscapedText(record.url);
}

int Failed(const std::string& archivePath, const transfer::ArchiveFault& fault) {
  std::string line = "Error: " + PrintableText(archivePath) + ": ";
  if (!fault.entry.empty()) line += EscapedText(fault.entry) + ": ";
  PrintError(line + EscapedText(fault.problem));
  return kExitFailed;
}

// The first Ctrl-C stops between two entries; a second one ends the program
// at once (which leaves nothing: the commands write no file).
bool Interrupted() { return platform::InterruptCount() > 0; }

int Stopped() {
  PrintError("Stopped.");
  return kExitInterrupted;
}

}  // namespace

int RunList(const std::string& archivePath) {
  platform::CatchInterrupts();
  uint64_t bytes = 0;
  const transfer::ArchiveLook look = transfer::ListArchive(
      archivePath,
      [&](const transfer::IndexRecord& record, const archive::EntryInfo& info) {
        PrintLine(EntryLine(record, info));
        bytes += static_cast<uint64_t>(info.uncompressedSize);
      },
      // Nobody reads what follows a failed write: the program ends with
      // the write error.
      [] { return Interrupted() || !OutputFailure().empty(); });
  if (!OutputFailure().empty()) return kExitFailed;
  if (look.stopped) return Stopped();
  if (look.fault) return Failed(archivePath, *look.fault);
  PrintLine(Entries(look.entries) + ", " + std::to_string(bytes) + " bytes");
  return kExitDone;
}

int RunTest(const std::string& archivePath, bool quiet) {
  platform::CatchInterrupts();
  const transfer::ArchiveLook look =
      transfer::TestArchive(archivePath, Interrupted);
  if (look.stopped) return Stopped();
  if (look.fault) return Failed(archivePath, *look.fault);
  if (!quiet) PrintLine(PrintableText(archivePath) + ": " + Entries(look.entries) + " OK");
  return kExitDone;
}

}  // namespace tavrolunde::console
