// Kept beside the exit statuses it documents, so the two cannot drift apart.
#include "ui/console/help_text.h"

#include <algorithm>

namespace tavrolunde::console {

// Builds the whole help text as one string, top to bottom: the usage line, a sentence that depends
// on windowBuilt, the fixed lists of commands and options, one row for each place of the given
// profile, and the exit statuses. Nothing is printed here; the caller gets the finished text. No
// Session is passed in, so the fixed parts stay English whatever language the job's result lines
// use.
std::string HelpText(const platform::Profile& profile, bool windowBuilt) {
  // The adjacent literals are joined into one at compile time, so each line needs its own \n. The
  // empty line at the end sets off the sentence appended next.
  std::string text =
      "Usage: tavrolunde [--profile DIR] [--cache NAME|FOLDER] [COMMAND ARGUMENTS...]\n"
      "\n"
      "Moves the browser URL cache of a profile to another machine or profile\n"
      "through one ZIP cache archive.\n"
      "\n";
  // Both choices end in an empty line, so the command list starts a new paragraph either way. This
  // is the one place where windowBuilt matters.
  text += windowBuilt ? "Without a command the window opens (that needs a display).\n\n"
                      : "This build has no window: give a command.\n\n";
  // Descriptions line up by hand: they start after 27 characters for commands and after 20 for
  // options. A longer head, such as "--cache NAME|FOLDER", puts its description on the next line.
  // The last line is the heading for the rows the loop adds, so it must stay last.
  text +=
      "Commands:\n"
      "  export ARCHIVE [--yes] [--quiet] [--shut-down]\n"
      "                           write the transferable entries of the cache to ARCHIVE\n"
      "  import ARCHIVE [--report | --no-report] [--show-all-urls] [--system-colors] [--open]\n"
      "                [--quiet] [--shut-down]\n"
      "                           restore the entries of ARCHIVE into the cache\n"
      "  size                     print the size of the transferable entries of the cache\n"
      "  list ARCHIVE             print each entry of ARCHIVE without importing it:\n"
      "                           type bits, size, last-modified time (UTC), URL;\n"
      "                           then a total\n"
      "  test ARCHIVE [--quiet]   check every entry of ARCHIVE (CRC-32, size) and\n"
      "                           its index without importing; list and test need\n"
      "                           no profile\n"
      "  report [FILE] [--show-all-urls] [--system-colors]\n"
      "                           write the site report of the cache to FILE, or\n"
      "                           as the profile's newest report (the one before\n"
      "                           it is kept too)\n"
      "  caches                   list the caches export, import and size can work\n"
      "                           on: Tavrolunde's own store and each Chromium,\n"
      "                           Chrome, Brave, Edge or Vivaldi profile's cache\n"
      "\n"
      "Options:\n"
      "  --profile DIR     use the profile in DIR (as TAVROLUNDE_PROFILE=DIR does)\n"
      "  --cache NAME|FOLDER\n"
      "                    export, import, size: work on this cache instead of\n"
      "                    Tavrolunde's own store: a NAME listed by 'caches', or a\n"
      "                    browser's Cache_Data, profile or user-data folder. An\n"
      "                    import into a browser's cache refuses while the browser\n"
      "                    runs on that profile, and adds the pages to its History\n"
      "  --yes             export: replace an existing ARCHIVE without asking; without\n"
      "                    it the question is asked on a terminal, and answered No when\n"
      "                    there is no terminal\n"
      "  --report          import: write the site report and print its path\n"
      "  --no-report       import: write no site report\n"
      "  --show-all-urls   import: list every URL in the report, not only pages\n"
      "  --system-colors   import: draw the report in the system's colours\n"
      "  --open            import: open the report in the web browser\n"
      "  --quiet, -q       export, import: no progress line and no result line, only\n"
      "                    errors (and the --shut-down notice); test: no OK line, the\n"
      "                    exit status alone answers\n"
      "  --shut-down       export, import: power the machine off when the job has run\n"
      "                    (also after Ctrl-C stopped it), after a 30-second notice on\n"
      "                    which Ctrl-C cancels; never when the job could not start.\n"
      "                    The window's stored choice never applies here\n"
      "  --help            show this text\n"
      "  --version         show the version\n"
      "Options given here hold for this run only and are never stored; the others\n"
      "come from the settings that the window stores (a first run writes no report\n"
      "unless --report is given).\n"
      "\n"
      "Ctrl-C stops a job as the Stop button does: a stopped export that replaces an\n"
      "existing ARCHIVE keeps the old one as it was; otherwise it leaves a complete\n"
      "archive of the entries written so far. A second Ctrl-C ends at once.\n"
      "\n"
      "Profile in use:\n";
  for (const platform::ProfilePlace& place : platform::PlacesOf(profile)) {
    // Locations start after 13 characters: a 4-letter service gets 7 blanks, a 10-letter one gets
    // 1. The cap at 10 keeps the unsigned subtraction from wrapping round to a huge count for
    // names of 12 or more; a 14-letter name still gets 1 blank and just pushes its location to the
    // right. Lengths are counted in bytes.
    text += "  " + place.service + std::string(11 - std::min<std::size_t>(place.service.size(), 10), ' ') +
            place.location + "\n";
  }
  // The leading \n leaves an empty line after the last profile row. The statuses are typed out as
  // digits, right-aligned to the width of 130, so a change to a kExit constant in the header has
  // to be repeated here.
  text +=
      "\n"
      "Exit status:\n"
      "  0  the job ran to its end\n"
      "  1  the job failed (its message is on standard error), an existing ARCHIVE\n"
      "     was kept because there was no terminal to ask and no --yes, list or\n"
      "     test found ARCHIVE damaged, or standard output could not be written\n"
      "  2  wrong usage, or the window was asked for where no display can be opened\n"
      "130  Ctrl-C stopped the job\n";
  return text;
}

}  // namespace tavrolunde::console
