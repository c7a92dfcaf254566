// list and test look into an archive without importing it. The archives they
// judge are damaged the ways a transfer damages them (a flipped bit in the
// data, a cut or padded index, entries added or renamed by another tool), and
// the first fault must be named exactly, with the archive's own texts escaped.
#include <filesystem>

#include "cli/cli_fixture.h"

namespace tavrolunde::testing {
namespace {

// Python: copies the archive argv[1] to argv[2], damaged as argv[3] says.
constexpr const char* kDamage = R"(
import struct, sys, zipfile, zlib
source, target, how = sys.argv[1:4]

def flip_data_byte(path, name):
    with zipfile.ZipFile(path) as z:
        info = z.getinfo(name)
    with open(path, 'r+b') as f:
        f.seek(info.header_offset + 26)
        name_length, extra_length = struct.unpack('<HH', f.read(4))
        at = info.header_offset + 30 + name_length + extra_length + info.compress_size // 2
        f.seek(at)
        byte = f.read(1)[0]
        f.seek(at)
        f.write(bytes([byte ^ 0x10]))

def grow_stated_size(path, name):
    with zipfile.ZipFile(path) as z:
        info = z.getinfo(name)
    with open(path, 'r+b') as f:
        data = bytearray(f.read())
    central = data.index(b'PK\x01\x02')
    for at in (info.header_offset + 22, central + 24):
        struct.pack_into('<I', data, at, info.file_size + 4)
    with open(path, 'wb') as f:
        f.write(data)

def shrink_stated_size(path, name, size):
    # Headers that claim the first `size` bytes, with their CRC-32: only the
    # stream itself tells that it goes on.
    with zipfile.ZipFile(path) as z:
        info = z.getinfo(name)
        crc = zlib.crc32(z.read(name)[:size])
    with open(path, 'r+b') as f:
        data = bytearray(f.read())
    central = data.index(name.encode(), data.index(b'PK\x01\x02')) - 46
    for at in (info.header_offset + 14, central + 16):
        struct.pack_into('<I', data, at, crc)
        struct.pack_into('<I', data, at + 8, size)
    with open(path, 'wb') as f:
        f.write(data)

if how in ('cut-half', 'cut-last-byte', 'appended-byte'):
    data = open(source, 'rb').read()
    cut = {'cut-half': data[:len(data) // 2], 'cut-last-byte': data[:-1],
           'appended-byte': data + b'\0'}[how]
    open(target, 'wb').write(cut)
    sys.exit(0)
if how == 'empty-zip':
    zipfile.ZipFile(target, 'w').close()
    sys.exit(0)

with zipfile.ZipFile(source) as z:
    entries = [(i.filename, z.read(i)) for i in z.infolist()]
index_name, index = entries[-1]
count = struct.unpack('<I', index[4:8])[0]
method = zipfile.ZIP_STORED if how in ('flip-stored', 'crc-index') else zipfile.ZIP_DEFLATED
if how == 'count-plus-one':
    entries[-1] = (index_name, index[:4] + struct.pack('<I', count + 1) + index[8:])
elif how == 'trailing-bytes':
    entries[-1] = (index_name, index + b'\0\0\0\0')
elif how == 'extra-entry':
    entries.append(('stray.txt', b'not exported'))
elif how == 'renamed':
    entries[2] = ('renamed.html', entries[2][1])
with zipfile.ZipFile(target, 'w', method) as z:
    for name, data in entries:
        z.writestr(name, data)
if how.startswith('flip'):
    flip_data_byte(target, entries[0][0])
if how == 'grown-size':
    grow_stated_size(target, entries[0][0])
if how == 'shrunk-size':
    shrink_stated_size(target, entries[2][0], 1000)
if how == 'crc-index':
    flip_data_byte(target, index_name)
)";

// 2026-12-13T23:04:31Z and 2024-02-29T12:00:00Z as FILETIMEs.
constexpr FileTime kDecember{1335568768, 31296342};
constexpr FileTime kLeapDay{3525173248, 31091462};

class ArchiveCommandsTest : public CliTest {
 protected:
  void SetUp() override {
    source_.AddEntry("http://example.org/a.html", "<title>A</title>", platform::kNormalCacheEntry,
                     "", kDecember);
    source_.AddEntry("Cookie:user@example.org/", "id=1",
                     platform::kCookieCacheEntry | platform::kNormalCacheEntry);
    source_.AddEntry("http://example.org/\x1b]0;owned\x07/c.html", std::string(70000, 'c'),
                     platform::kNormalCacheEntry, "", kLeapDay);
    const ProgramResult exported = Run(source_, {"export", Work("good.zip")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
  }

  // A copy of good.zip damaged as `how` says (see kDamage).
  std::string Damaged(const std::string& how) {
    const std::string path = Work(how + ".zip");
    const ProgramResult made = RunPython(kDamage, {Work("good.zip"), path, how});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return path;
  }

  // list and test take no profile: a folder that is not there stays so.
  ProgramResult RunWithoutProfile(std::vector<std::string> arguments) {
    ProgramSetup setup = Setup(missing_, std::move(arguments));
    setup.arguments[1] = Work("no-profile");
    return RunToEnd(setup);
  }

  FolderProfile source_;
  FolderProfile missing_;  // only its name is used
};

TEST_F(ArchiveCommandsTest, ListPrintsEveryEntryEscapedAndATotal) {
  const ProgramResult result = RunWithoutProfile({"list", Work("good.zip")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out,
            "00000001         16 2026-12-13T23:04:31Z http://example.org/a.html\n"
            "00100001          4 1601-01-01T00:00:00Z Cookie:user@example.org/\n"
            "00000001      70000 2024-02-29T12:00:00Z http://example.org/\\x1b]0;owned\\x07/c.html\n"
            "3 entries, 70020 bytes\n");
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(std::filesystem::exists(Work("no-profile")));
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(ArchiveCommandsTest, ListStopsAtADamagedIndex) {
  const std::string archive = Damaged("renamed");
  const ProgramResult result = RunWithoutProfile({"list", archive});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out,
            "00000001         16 2026-12-13T23:04:31Z http://example.org/a.html\n"
            "00100001          4 1601-01-01T00:00:00Z Cookie:user@example.org/\n");
  EXPECT_EQ(result.err, "Error: " + archive + ": c[1]_3.html: the index puts it at " +
                            "position 3, where the archive holds renamed.html\n");
}

TEST_F(ArchiveCommandsTest, TestPassesASoundArchiveWithoutAProfile) {
  const ProgramResult result = RunWithoutProfile({"test", Work("good.zip")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, Work("good.zip") + ": 3 entries OK\n");
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(std::filesystem::exists(Work("no-profile")));
  EXPECT_TRUE(TempFiles().empty());
}

constexpr const char* kDamagedOrIncomplete =
    "damaged or incomplete: its ZIP directory is missing, cut or unreadable";

struct Fault {
  std::string how;     // see kDamage; "" for an archive made here
  std::string archive;
  std::string error;   // after "Error: ARCHIVE: "
};

TEST_F(ArchiveCommandsTest, TestNamesTheFirstFault) {
  WriteFileBytes(Work("text.zip"), "This is a plain text file, not an archive.\n");
  const Fault faults[] = {
      {"flip-stored", "", "a[1]_1.html: its data do not match their CRC-32"},
      {"grown-size", "", "a[1]_1.html: its data give 16 bytes, its stated size is 20"},
      {"count-plus-one", "", "index record 4: the index ends inside this record"},
      {"trailing-bytes", "", "tavrolunde_index.dat: 4 bytes follow its last record"},
      {"extra-entry", "", "stray.txt: not in the index"},
      {"renamed", "", "c[1]_3.html: the index puts it at position 3, where the archive "
                      "holds renamed.html"},
      {"shrunk-size", "", "c[1]_3.html: its data go on past their stated size of 1000 bytes"},
      {"crc-index", "", "tavrolunde_index.dat: its data do not match their CRC-32"},
      {"cut-half", "", kDamagedOrIncomplete},
      {"cut-last-byte", "", kDamagedOrIncomplete},
      {"appended-byte", "",
       "damaged or incomplete: its end records do not end the file or miscount its entries"},
      {"empty-zip", "", "holds no cache archive index (no entry tavrolunde_index.dat)"},
      {"", Work("text.zip"), "not a ZIP file"},
      {"", Work("missing.zip"), "cannot be opened: No such file or directory"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.how + fault.archive);
    const std::string archive = fault.how.empty() ? fault.archive : Damaged(fault.how);
    const ProgramResult result = RunWithoutProfile({"test", archive});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Error: " + archive + ": " + fault.error + "\n");
    EXPECT_TRUE(TempFiles().empty());
  }
}

// list reads no data entry, but names the same causes as test where the
// index itself or the archive's directory is what is wrong.
TEST_F(ArchiveCommandsTest, ListFailsWhereItCannotReadTheIndex) {
  const Fault faults[] = {
      {"crc-index", "", "tavrolunde_index.dat: its data do not match their CRC-32"},
      {"cut-half", "", kDamagedOrIncomplete},
      {"cut-last-byte", "", kDamagedOrIncomplete},
      {"empty-zip", "", "holds no cache archive index (no entry tavrolunde_index.dat)"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.how);
    const std::string archive = Damaged(fault.how);
    const ProgramResult result = RunWithoutProfile({"list", archive});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Error: " + archive + ": " + fault.error + "\n");
  }
}

// Headers that claim less than the stream holds: test names it, and import
// refuses the entry and keeps what the cache held.
TEST_F(ArchiveCommandsTest, AStreamLongerThanItsStatedSizeIsDamage) {
  const std::string archive = Damaged("shrunk-size");
  FolderProfile target;
  // Older than the archive's entry, so the import tries to replace it.
  target.AddEntry("http://example.org/\x1b]0;owned\x07/c.html", "old");
  const ProgramResult imported = Run(target, {"import", archive, "--no-report"});
  EXPECT_EQ(imported.exitCode, 1) << imported.err;
  bool seen = false;
  for (const platform::CacheEntryInfo& entry : target.Entries()) {
    if (!entry.url.ends_with("c.html")) continue;
    seen = true;
    EXPECT_EQ(ReadFileBytes(entry.localFileName), "old");
  }
  EXPECT_TRUE(seen);
}

// A bit flipped inside deflated data breaks either the inflation or the
// CRC-32, depending on where it lands; both must fail the test and name the
// entry, and an import of the same archive must fail as well.
TEST_F(ArchiveCommandsTest, TestFailsAFlippedBitInCompressedData) {
  const std::string archive = Damaged("flip-deflated");
  const ProgramResult result = RunWithoutProfile({"test", archive});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(result.err.starts_with("Error: " + archive + ": a[1]_1.html: its data ")) << result.err;

  FolderProfile target;
  EXPECT_EQ(Run(target, {"import", archive, "--no-report"}).exitCode, 1);
}

}  // namespace
}  // namespace tavrolunde::testing
