// Cache archives travel between machines and tools: what the layer writes must
// pass the common ZIP testers, and archives written by other tools (Info-ZIP's
// zip, Python's zipfile; seekable files and streams with data descriptors) must
// read back byte for byte. A case is skipped only when its tool is missing.
#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <tuple>

#include "archive/zip_archive.h"
#include "archive/zip_file_io.h"
#include "zip_test_support.h"

namespace tavrolunde::archive {
namespace {

using testing::NamedBytes;
using testing::NoiseBytes;
using testing::ReadBytes;
using testing::TempFolder;
using testing::TextBytes;
using testing::WriteBytes;

// The command text for a path, single-quoted for the shell.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a shell command with its output sent to `log`; returns its exit status.
int RunCommand(const std::string& command, const std::string& log = "/dev/null") {
  const int status = std::system(("( " + command + " ) >" + Quoted(log) + " 2>&1").c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool ToolAvailable(const std::string& tool) { return RunCommand("command -v " + Quoted(tool)) == 0; }

#define REQUIRE_TOOL(tool) \
  if (!ToolAvailable(tool)) GTEST_SKIP() << tool << " is not installed"

// Lists every entry as "name method flags size crc" and fails unless testzip()
// finds every CRC-32 right.
constexpr const char* kPythonLister = R"(import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    bad = archive.testzip()
    if bad is not None:
        sys.exit("bad entry: " + bad)
    for info in archive.infolist():
        print(info.filename, info.compress_type, info.flag_bits, info.file_size, info.CRC)
)";

class WrittenArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(emptyFile_, "");
    WriteBytes(indexFile_, TextBytes(2000));
    Archive writer = CreateArchive(path_, 0, KindFile);
    ASSERT_TRUE(writer);
    for (const NamedBytes& entry : memoryEntries_) {
      ASSERT_EQ(AddEntry(writer.get(), entry.name, entry.bytes.data(), entry.bytes.size(), KindMemory), ZR_OK);
    }
    ASSERT_EQ(AddEntry(writer.get(), "empty.txt", emptyFile_.c_str(), 0, KindFile), ZR_OK);
    ASSERT_EQ(AddEntry(writer.get(), "tavrolunde_index.dat", indexFile_.c_str(), 0, KindFile), ZR_OK);
    ASSERT_EQ(CloseArchive(std::move(writer)), ZR_OK);
  }

  // Every entry as stored: name with forward slashes, and its bytes.
  std::vector<NamedBytes> Expected() const {
    return {{"page.html", memoryEntries_[0].bytes},
            {"noise.bin", memoryEntries_[1].bytes},
            {"picture.GZ", memoryEntries_[2].bytes},
            {"dir/sub/style.css", memoryEntries_[3].bytes},
            {"empty.txt", ""},
            {"tavrolunde_index.dat", ReadBytes(indexFile_)}};
  }

  TempFolder folder_;
  std::string path_ = folder_.File("cache archive.zip");
  std::string log_ = folder_.File("tool.log");
  std::string emptyFile_ = folder_.File("empty.src");
  std::string indexFile_ = folder_.File("index.src");
  std::vector<NamedBytes> memoryEntries_ = {{"page.html", TextBytes(300000)},
                                            {"noise.bin", NoiseBytes(100000)},
                                            {"picture.GZ", NoiseBytes(5000, 3)},
                                            {"dir\\sub\\style.css", TextBytes(1000)}};
};

TEST_F(WrittenArchive, PassesUnzipTestAndUnzipsToTheSameBytes) {
  REQUIRE_TOOL("unzip");
  EXPECT_EQ(RunCommand("unzip -t " + Quoted(path_), log_), 0) << ReadBytes(log_);
  const std::string out = folder_.File("out");
  ASSERT_EQ(RunCommand("unzip -q -o -d " + Quoted(out) + " " + Quoted(path_), log_), 0) << ReadBytes(log_);
  for (const NamedBytes& entry : Expected()) {
    EXPECT_EQ(ReadBytes(out + "/" + entry.name), entry.bytes) << entry.name;
  }
}

TEST_F(WrittenArchive, Passes7zTest) {
  REQUIRE_TOOL("7z");
  EXPECT_EQ(RunCommand("7z t " + Quoted(path_), log_), 0) << ReadBytes(log_);
}

TEST_F(WrittenArchive, PassesPythonTestzipWithTheMethodsAndFlagsOfTheRules) {
  REQUIRE_TOOL("python3");
  const std::string script = folder_.File("list.py");
  WriteBytes(script, kPythonLister);
  ASSERT_EQ(RunCommand("python3 " + Quoted(script) + " " + Quoted(path_), log_), 0) << ReadBytes(log_);

  // Deflated entries carry flag bit 1 (level 8); stored ones nothing; no entry
  // has a data descriptor (bit 3) or the UTF-8 flag (bit 11).
  std::ostringstream expected;
  for (const NamedBytes& entry : Expected()) {
    const bool stored = entry.name == "picture.GZ";
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(entry.bytes.data()), static_cast<uInt>(entry.bytes.size()));
    expected << entry.name << ' ' << (stored ? 0 : 8) << ' ' << (stored ? 0 : 2) << ' ' << entry.bytes.size()
             << ' ' << crc << "\n";
  }
  std::istringstream listed(ReadBytes(log_)), wanted(expected.str());
  std::string got, want;
  while (std::getline(wanted, want)) {
    ASSERT_TRUE(std::getline(listed, got)) << "missing: " << want;
    EXPECT_EQ(got, want);
  }
  EXPECT_FALSE(std::getline(listed, got)) << "extra: " << got;
}

TEST(EmptyArchive, OtherToolsAcceptItAsEmpty) {
  TempFolder folder;
  const std::string path = folder.File("empty.zip");
  const std::string log = folder.File("tool.log");
  ASSERT_EQ(CloseArchive(CreateArchive(path, 0, KindFile)), ZR_OK);
  if (ToolAvailable("python3")) {
    EXPECT_EQ(RunCommand("python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                         "sys.exit(len(z.infolist()) or (z.testzip() is not None))\" " + Quoted(path), log), 0)
        << ReadBytes(log);
  }
  if (ToolAvailable("7z")) {
    EXPECT_EQ(RunCommand("7z t " + Quoted(path), log), 0) << ReadBytes(log);
  }
  if (ToolAvailable("unzip")) {
    // unzip answers an empty archive with its warning status, 1.
    EXPECT_EQ(RunCommand("unzip -t " + Quoted(path), log), 1);
    EXPECT_NE(ReadBytes(log).find("zipfile is empty"), std::string::npos) << ReadBytes(log);
  }
}

// Reads every expected entry back through the layer, by name and by index.
void ExpectReadsBack(const std::string& path, const std::vector<NamedBytes>& expected, const std::string& scratch) {
  const Archive reader = OpenArchive(path, 0, KindFile);
  ASSERT_TRUE(reader);
  for (const NamedBytes& entry : expected) {
    SCOPED_TRACE(entry.name);
    int index = -1;
    EntryInfo info;
    ASSERT_EQ(FindEntry(reader.get(), entry.name, false, index, info), ZR_OK);
    ASSERT_EQ(GetEntryInfo(reader.get(), index, info), ZR_OK);
    EXPECT_EQ(info.name, entry.name);
    ASSERT_EQ(info.uncompressedSize, static_cast<int64_t>(entry.bytes.size()));
    std::string block(entry.bytes.size() + 1, '\0');
    const ZipResult first = ExtractEntry(reader.get(), index, block.data(), entry.bytes.size(), KindMemory);
    EXPECT_EQ(first, entry.bytes.empty() ? ZR_OK : ZR_MORE);
    EXPECT_EQ(block.substr(0, entry.bytes.size()), entry.bytes);
    if (first == ZR_MORE) {
      EXPECT_EQ(ExtractEntry(reader.get(), index, block.data(), entry.bytes.size(), KindMemory), ZR_OK);
    }
    std::string target = scratch;
    ASSERT_EQ(ExtractEntry(reader.get(), index, target.data(), 0, KindFile), ZR_OK);
    EXPECT_EQ(ReadBytes(target), entry.bytes);
  }
}

// Whether the first entry's local header announces a data descriptor (bit 3).
bool HasDataDescriptor(const std::string& path) {
  const std::string bytes = ReadBytes(path);
  return bytes.size() >= 30 && (testing::Get16(bytes, 6) & 0x0008) != 0;
}

class ForeignArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(source_ + "/sub");
    for (const NamedBytes& file : files_) WriteBytes(source_ + "/" + file.name, file.bytes);
  }

  std::string Sources() const { return "page.html noise.bin empty.txt sub/deep.css"; }

  TempFolder folder_;
  std::string source_ = folder_.File("source");
  std::string archive_ = folder_.File("foreign.zip");
  std::string log_ = folder_.File("tool.log");
  std::string scratch_ = folder_.File("scratch.tmp");
  std::vector<NamedBytes> files_ = {{"page.html", TextBytes(50000)},
                                    {"noise.bin", NoiseBytes(20000, 5)},
                                    {"empty.txt", ""},
                                    {"sub/deep.css", TextBytes(3000)}};
};

TEST_F(ForeignArchive, InfoZipDeflatedStoredAndStreamedReadBack) {
  REQUIRE_TOOL("zip");
  const std::string inSource = "cd " + Quoted(source_) + " && ";
  const std::tuple<const char*, std::string, bool> variants[] = {
      {"deflated", inSource + "zip -q -X -9 " + Quoted(archive_) + " " + Sources(), false},
      {"stored", inSource + "zip -q -X -0 " + Quoted(archive_) + " " + Sources(), false},
      // Written to a pipe, zip cannot seek back and adds data descriptors.
      {"streamed", inSource + "zip -q -X - " + Sources() + " | cat > " + Quoted(archive_), true},
  };
  for (const auto& [variant, command, descriptors] : variants) {
    SCOPED_TRACE(variant);
    std::filesystem::remove(archive_);
    ASSERT_EQ(RunCommand(command, log_), 0) << ReadBytes(log_);
    EXPECT_EQ(HasDataDescriptor(archive_), descriptors);
    ExpectReadsBack(archive_, files_, scratch_);
  }
}

TEST_F(ForeignArchive, PythonZipfileStoredAndDeflatedReadBack) {
  REQUIRE_TOOL("python3");
  // Alternates stored and deflated entries; "-" writes to a pipe (data
  // descriptors), a path to a seekable file.
  const std::string script = folder_.File("write.py");
  WriteBytes(script, R"(import os, sys, zipfile
names = sys.argv[3:]
target = sys.stdout.buffer if sys.argv[2] == "-" else sys.argv[2]
with zipfile.ZipFile(target, "w") as archive:
    for i, name in enumerate(names):
        method = zipfile.ZIP_STORED if i % 2 else zipfile.ZIP_DEFLATED
        with open(os.path.join(sys.argv[1], name), "rb") as f:
            archive.writestr(name, f.read(), compress_type=method)
)");
  const std::string run = "python3 " + Quoted(script) + " " + Quoted(source_) + " ";
  const std::tuple<const char*, std::string, bool> variants[] = {
      {"file", run + Quoted(archive_) + " " + Sources(), false},
      {"stream", run + "- " + Sources() + " | cat > " + Quoted(archive_), true},
  };
  for (const auto& [variant, command, descriptors] : variants) {
    SCOPED_TRACE(variant);
    std::filesystem::remove(archive_);
    ASSERT_EQ(RunCommand(command, log_), 0) << ReadBytes(log_);
    EXPECT_EQ(HasDataDescriptor(archive_), descriptors);
    ExpectReadsBack(archive_, files_, scratch_);
  }
}

namespace zip64 {

namespace {

// Writes an archive whose every size and offset is given in ZIP64 extra
// fields (the classic fields hold 0xFFFFFFFF), with ZIP64 end records, as
// writers do for archives past 4 GiB; zipfile must accept it as it stands.
constexpr const char* kZip64Maker = R"(import struct, sys, zlib
entries = [(b"page.html", b"<html>" + b"a" * 5000 + b"</html>", 8),
           (b"noise.bin", bytes(range(256)) * 40, 0)]
out, central = bytearray(), bytearray()
for name, data, method in entries:
    packed = zlib.compress(data, 9)[2:-4] if method == 8 else data
    crc, offset = zlib.crc32(data), len(out)
    local_extra = struct.pack("<HHQQ", 1, 16, len(data), len(packed))
    out += struct.pack("<IHHHHHIIIHH", 0x04034b50, 45, 0, method, 0, 0x21, crc,
                       0xFFFFFFFF, 0xFFFFFFFF, len(name), len(local_extra)) + name + local_extra + packed
    extra = struct.pack("<HHQQQ", 1, 24, len(data), len(packed), offset)
    central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 45, 45, 0, method, 0, 0x21, crc,
                           0xFFFFFFFF, 0xFFFFFFFF, len(name), len(extra), 0, 0, 0, 0x20,
                           0xFFFFFFFF) + name + extra
start = len(out)
out += central
end64 = len(out)
out += struct.pack("<IQHHIIQQQQ", 0x06064b50, 44, 45, 45, 0, 0, len(entries), len(entries),
                   len(central), start)
out += struct.pack("<IIQI", 0x07064b50, 0, end64, 1)
out += struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
open(sys.argv[1], "wb").write(out)
import zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None and [i.file_size for i in z.infolist()] == [len(e[1]) for e in entries]
)";

}  // namespace

TEST(Zip64, SizesAndOffsetsOfTheExtraFieldAreRead) {
  REQUIRE_TOOL("python3");
  TempFolder folder;
  const std::string script = folder.File("make.py");
  const std::string path = folder.File("zip64.zip");
  const std::string log = folder.File("tool.log");
  WriteBytes(script, kZip64Maker);
  ASSERT_EQ(RunCommand("python3 " + Quoted(script) + " " + Quoted(path), log), 0) << ReadBytes(log);
  std::string noise;
  for (int i = 0; i < 40; ++i) {
    for (int b = 0; b < 256; ++b) noise += static_cast<char>(b);
  }
  ExpectReadsBack(path, {{"page.html", "<html>" + std::string(5000, 'a') + "</html>"}, {"noise.bin", noise}},
                  folder.File("scratch.tmp"));
  const Archive reader = OpenArchive(path, 0, KindFile);
  uint64_t delivered = 0;
  EXPECT_EQ(TestEntry(reader.get(), 1, delivered), ZR_OK);
  EXPECT_EQ(delivered, noise.size());
}

// Entries that start past 4 GiB: the writer starts behind a hole (the test
// seam), so the offsets are real but the disk holds only the entries. 7z
// looks for an archive only near the start of a file, so it is left to the
// real export past 4 GiB (bench/big_archive.sh).
TEST(Zip64, EntriesPast4GiBWriteAndReadBackInOtherTools) {
  TempFolder folder;
  const std::string path = folder.File("far.zip");
  const std::string log = folder.File("tool.log");
  const std::vector<NamedBytes> entries = {
      {"page.html", TextBytes(70000)}, {"noise.bin", NoiseBytes(30000, 3)}, {"tavrolunde_index.dat", TextBytes(900)}};
  SetWriteStartForTests(uint64_t{0x100000000} + 12345);
  WriteArchive(path, entries);
  SetWriteStartForTests(0);
  ExpectReadsBack(path, entries, folder.File("scratch.tmp"));
  if (ToolAvailable("python3")) {
    EXPECT_EQ(RunCommand("python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                         "sys.exit(len(z.infolist()) != 3 or z.testzip() is not None)\" " + Quoted(path), log), 0)
        << ReadBytes(log);
  }
  if (ToolAvailable("unzip")) {
    EXPECT_EQ(RunCommand("unzip -t " + Quoted(path), log), 0) << ReadBytes(log);
  }
}

}  // namespace zip64

}  // namespace
}  // namespace tavrolunde::archive
