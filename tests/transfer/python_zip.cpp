/*
 * Lets tests write and read archives with Python's zipfile, so that the project's own ZIP code is
 * checked against a separate implementation. Writing passes text lines to the script embedded
 * here; reading runs a script from the source tree and parses the lines it prints into a
 * PyArchive. Byte strings cross over as hex, with "-" for an empty one, so each field is a single
 * word. Both directions work in a scratch folder, and a failed script becomes a test failure that
 * shows Python's log.
 */
#include "transfer/python_zip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/scratch.h"
#include "support/test_profile.h"

namespace tavrolunde::testing {

// Decided when building; no interpreter is looked for.
bool PythonAvailable() {
#ifdef _WIN32
  return false;  // under Wine no Linux program can be started
#else
  return true;
#endif
}

namespace {

// All lines are collected before anything is built, so only the order within DATA, REC, RAW and
// repeated settings matters. The count defaults to the number of REC lines, RAW bytes follow the
// records, and CUT shortens the result last. The index becomes the last entry. SIZE and CORRUPT
// then patch the closed file by entry number from 0: SIZE changes the stated unpacked size in both
// the local and the central header, and CORRUPT flips bits in the middle of the packed data
// without changing its length.
constexpr const char* kWriterScript = R"PY(
import struct, sys, zipfile

def unhex(s): return b'' if s == '-' else bytes.fromhex(s)
def text(s): return '' if s == '-' else s

data, recs, corrupt, sizes = [], [], [], {}
tag, count, raw, cut, index_name, no_index = b'v003', None, b'', None, 'tavrolunde_index.dat', False
for line in open(sys.argv[1]).read().splitlines():
    p = line.split(' ')
    if p[0] == 'DATA': data.append((text(p[1]), unhex(p[2]), p[3]))
    elif p[0] == 'REC': recs.append((unhex(p[1]), unhex(p[2]), int(p[3]), int(p[4]), int(p[5]), text(p[6])))
    elif p[0] == 'TAG': tag = p[1].encode()
    elif p[0] == 'COUNT': count = int(p[1])
    elif p[0] == 'RAW': raw += unhex(p[1])
    elif p[0] == 'CUT': cut = int(p[1])
    elif p[0] == 'INDEX': index_name = p[1]
    elif p[0] == 'NOINDEX': no_index = True
    elif p[0] == 'SIZE': sizes[int(p[1])] = int(p[2])
    elif p[0] == 'CORRUPT': corrupt.append(int(p[1]))
    else: raise SystemExit('unknown line ' + line)

index = tag + struct.pack('<I', len(recs) if count is None else count)
for url, hdr, typ, lm, ex, name in recs:
    u, n = url + b'\0', name.encode()
    index += struct.pack('<I', len(u)) + u + struct.pack('<I', len(hdr)) + hdr
    index += struct.pack('<IQQI', typ, lm, ex, len(n)) + n
index += raw
if cut is not None: index = index[:cut]

def add(z, name, payload, method):
    info = zipfile.ZipInfo(name, date_time=(2021, 3, 4, 5, 6, 8))
    info.compress_type = zipfile.ZIP_STORED if method == 'stored' else zipfile.ZIP_DEFLATED
    z.writestr(info, payload)

out = sys.argv[2]
with zipfile.ZipFile(out, 'w') as z:
    for name, payload, method in data: add(z, name, payload, method)
    if not no_index: add(z, index_name, index, 'deflated')

if sizes or corrupt:
    with zipfile.ZipFile(out) as z: infos = z.infolist()
    b = bytearray(open(out, 'rb').read())
    eocd = b.rfind(b'PK\x05\x06')
    (cd,) = struct.unpack_from('<I', b, eocd + 16)
    central = []
    for _ in infos:
        central.append(cd)
        n, x, c = struct.unpack_from('<HHH', b, cd + 28)
        cd += 46 + n + x + c
    for k, size in sizes.items():
        struct.pack_into('<I', b, infos[k].header_offset + 22, size)
        struct.pack_into('<I', b, central[k] + 24, size)
    for k in corrupt:
        off = infos[k].header_offset
        n, x = struct.unpack_from('<HH', b, off + 26)
        b[off + 30 + n + x + infos[k].compress_size // 2] ^= 0x55
    open(out, 'wb').write(bytes(b))
)PY";

// Runs a script file with two arguments; the exit status (0 is success).
int RunPython(const std::string& scriptPath, const std::string& first, const std::string& second,
              const std::string& scratch) {
  // The distribution's interpreter starts fastest; any python3 will do.
  const std::string python =
      std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  // The single quotes let paths contain spaces, but not a single quote. Error output goes to the
  // log too, which the callers quote on failure.
  const std::string command = python + " '" + scriptPath + "' '" + first + "' '" + second +
                              "' > '" + scratch + "/python.log' 2>&1";
  // The value for a failure differs by platform, so compare it with 0 only.
  return std::system(command.c_str());
}

// Extraction skips white space, so an empty field would vanish and shift those after it; hence the
// "-". A line that has run out also gives an empty string.
std::string Field(std::istringstream& in) {
  std::string field;
  in >> field;
  return field == "-" ? std::string() : field;
}

}  // namespace

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  // Unsigned, or a byte such as 0xE9 could become a negative index; it gives "e9".
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out.empty() ? "-" : out;
}

std::string Unhex(const std::string& hex) {
  std::string out;
  // Works in pairs, so "0d0a" gives two bytes, and a lone last digit or a bare "-" gives none.
  // Characters that are not hex make stoi throw.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

PyArchive ReadArchiveWithPython(const std::string& zipPath) {
  const ScratchFolder folder("tavrolunde-py-");
  const std::string& scratch = folder.Path();
  PyArchive archive;
  const int status =
      RunPython(std::string(TAVROLUNDE_SOURCE_DIR) + "/tests/support/read_cache_archive.py", zipPath,
                scratch + "/out.txt", scratch);
  // The failure does not end the test: parsing goes on, and the caller gets whatever the output
  // held.
  if (status != 0) {
    ADD_FAILURE() << "python could not read " << zipPath << ":\n"
                  << ReadFileBytes(scratch + "/python.log");
  }
  std::istringstream lines(ReadFileBytes(scratch + "/out.txt"));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    // The fields must be read in the order the script prints them. Lines of an unknown kind are
    // ignored.
    if (kind == "READABLE") {
      int readable = 0;
      in >> readable;
      archive.readable = readable != 0;
    } else if (kind == "ENTRY") {
      PyEntry entry;
      entry.name = Unhex(Field(in));
      in >> entry.method >> entry.flags >> entry.size;
      entry.data = Unhex(Field(in));
      archive.entries.push_back(entry);
    } else if (kind == "INDEXBYTES") {
      // Set only by this line, so it tells a missing index from an empty one.
      archive.hasIndex = true;
      archive.indexBytes = Unhex(Field(in));
    } else if (kind == "INDEX") {
      archive.tag = Unhex(Field(in));
      in >> archive.count;
    } else if (kind == "REC") {
      PyRecord record;
      int terminated = 0;
      record.url = Unhex(Field(in));
      in >> terminated;
      record.urlTerminated = terminated != 0;
      record.headers = Unhex(Field(in));
      in >> record.type >> record.lastModified >> record.expires;
      record.name = Unhex(Field(in));
      archive.records.push_back(record);
    } else if (kind == "REST") {
      in >> archive.bytesAfterRecords;
    }
  }
  return archive;
}

void WriteArchiveWithPython(const std::vector<std::string>& lines, const std::string& zipPath) {
  const ScratchFolder folder("tavrolunde-py-");
  const std::string& scratch = folder.Path();
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  WriteFileBytes(scratch + "/lines.txt", text);
  WriteFileBytes(scratch + "/writer.py", kWriterScript);
  // The lines file comes first and the target second, as the script expects. The target's folder
  // must exist; an archive already there is replaced.
  const int status = RunPython(scratch + "/writer.py", scratch + "/lines.txt", zipPath, scratch);
  if (status != 0) {
    ADD_FAILURE() << "python could not write " << zipPath << ":\n"
                  << ReadFileBytes(scratch + "/python.log");
  }
}

}  // namespace tavrolunde::testing
