// The entry file format against files Chromium itself wrote: every fixture
// reads, decodes and is written again byte for byte; each field a damaged or
// half-written file can get wrong is refused with its own reason; the
// digests meet the standard test vectors, and the key hash takes trailing
// bytes as signed.
#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>

#include "chromium/chromium_fixture.h"
#include "platform/chromium/digests.h"
#include "platform/chromium/entry_file.h"
#include "platform/chromium/response_info.h"
#include "platform/chromium/super_fast_hash.h"

namespace tavrolunde {
namespace {

using namespace platform::chromium;
using testing::GetLittleEndian32;
using testing::PutLittleEndian32;

// Takes the digest length from the argument, so the 20-byte SHA-1 and 32-byte SHA-256 arrays share
// this one helper. The high half of a byte goes first: 0xda gives "da".
template <std::size_t N>
std::string Hex(const std::array<uint8_t, N>& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : digest) text += {kHex[byte >> 4], kHex[byte & 15]};
  return text;
}

TEST(Digests, MeetTheStandardVectors) {
  const std::string million(1000000, 'a');
  // These 56 bytes leave no room in a 64-byte block for the padding byte and the 8-byte length, so
  // the padding spills into a second block. The million letters fill exactly 15625 blocks, which
  // puts their padding in a block of its own.
  const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  EXPECT_EQ(Hex(Sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(Hex(Sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Hex(Sha1(twoBlocks)), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  EXPECT_EQ(Hex(Sha1(million)), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  EXPECT_EQ(Hex(Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Hex(Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Hex(Sha256(twoBlocks)), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(Hex(Sha256(million)), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// The ASCII keys run from 0 to 4 bytes and so leave every remainder that a hash reading 4 bytes at
// a time can meet. The others end in a byte above 0x7f with remainders 1, 2, 3 and 0. As a signed
// char 0xe9 is -23, and its sign bits would change the sum where an unsigned 233 would not.
TEST(SuperFastHash, TakesTrailingBytesAsSigned) {
  const struct {
    std::string_view key;
    uint32_t hash;
  } cases[] = {{"", 0},           {"a", 0x115ea782},       {"ab", 0x516b8b44},
               {"abc", 0xd2be198a}, {"abcd", 0xdad8b8db},  {"\xe9", 0x69ea06c0},
               {"x\xff", 0xc8f015fd}, {"ab\x80", 0x81aa4bd5}, {"hello world\xc3", 0x66e2fa3f}};
  for (const auto& c : cases) EXPECT_EQ(SuperFastHash(c.key), c.hash) << c.key;
}

// Keeps the file's bytes beside the layout, because the layout gives the body only as an offset
// and a size into them.
struct ReadFixture {
  std::string bytes;
  EntryLayout layout;
  EntryCheck check = EntryCheck::Unreadable;
};

// Puts the bytes through a real file, since the reader takes an open File and its size. The name
// entry_0 has nothing to do with the key, so an Ok here says nothing about file names; the fixture
// test compares those itself.
ReadFixture Read(const std::string& bytes) {
  testing::ScratchFolder folder;
  const std::string path = folder.Path() + "/entry_0";
  testing::WriteFileBytes(path, bytes);
  ReadFixture read{bytes, {}, {}};
  platform::File file(path, platform::FileMode::ReadPlain);
  read.check = ReadEntryLayout(file, bytes.size(), read.layout);
  return read;
}

TEST(EntryFile, ChromiumsFilesReadAndAreWrittenAgainByteForByte) {
  const std::vector<std::string> paths = testing::FixtureEntries();
  // Without this count an empty fixture folder would let the loop below pass with nothing checked.
  ASSERT_EQ(paths.size(), 6u);
  for (const std::string& path : paths) {
    const ReadFixture read = Read(testing::ReadFileBytes(path));
    ASSERT_EQ(read.check, EntryCheck::Ok) << path;
    const EntryLayout& layout = read.layout;
    EXPECT_EQ(EntryHashName(layout.key) + "_0", std::filesystem::path(path).filename().string());
    EXPECT_TRUE(layout.key.starts_with("1/0/_dk_http://site.test http://site.test http://"));
    ResponseInfo info;
    ASSERT_EQ(DecodeResponseInfo(layout.responseInfo, info), ResponseInfoCheck::Ok) << path;
    EXPECT_EQ(info.flags, 0x80040003u);
    EXPECT_EQ(info.extraFlags, 0x6u);
    EXPECT_EQ(info.socketHost, "127.0.0.1");
    // The explicit length 16 keeps the NUL after the 15 characters of the status line; built from
    // the bare literal, the string would stop before it.
    EXPECT_TRUE(info.rawHeaders.starts_with(std::string("HTTP/1.0 200 OK\0", 16)));
    EXPECT_EQ(EncodeResponseInfo(info), layout.responseInfo) << path;

    const std::string body = read.bytes.substr(layout.bodyOffset, layout.bodySize);
    ASSERT_TRUE(layout.bodyHasCrc);
    EXPECT_EQ(layout.bodyCrc, crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size()));
    // Joins the file again from its decoded parts: header and key, body, then the tail with both
    // end records, stream 0 and the key digest. A byte that the layout failed to capture would
    // show up as a difference.
    EXPECT_EQ(EntryHead(layout.key) + body + EntryTail(layout.bodyCrc, layout.responseInfo, layout.key),
              read.bytes)
        << path;
  }
}

// Rewrites stream 0 of an entry with `change` applied to its pickle, the CRC
// made right again, so that only the decoder can object.
std::string WithResponseInfo(const std::string& bytes,
                             const std::function<void(std::string&)>& change) {
  // The result of this read is not checked, so `bytes` must be a sound entry. The body and its CRC
  // are carried over unchanged, while the tail is built from the changed pickle and so also fits
  // one that has grown.
  const ReadFixture read = Read(bytes);
  std::string info = read.layout.responseInfo;
  change(info);
  const std::string body = bytes.substr(read.layout.bodyOffset, read.layout.bodySize);
  return EntryHead(read.layout.key) + body + EntryTail(read.layout.bodyCrc, info, read.layout.key);
}

TEST(EntryFile, EachDamagedFieldIsRefusedWithItsReason) {
  const std::string good = testing::ReadFileBytes(testing::FixtureEntries().front());
  const ReadFixture read = Read(good);
  const std::size_t end = good.size();
  const std::size_t keyLength = read.layout.key.size();
  const std::size_t bodyEnd = read.layout.bodyOffset + read.layout.bodySize;
  const std::size_t streamZero = bodyEnd + kEndRecordSize;
  // XOR changes the byte whatever it held. Both helpers work on a fresh copy of `good`, so no case
  // inherits the damage of another.
  const auto flipped = [&good](std::size_t at) {
    std::string bytes = good;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
    return bytes;
  };
  const auto with32 = [&good](std::size_t at, uint32_t value) {
    std::string bytes = good;
    PutLittleEndian32(bytes, at, value);
    return bytes;
  };
  // The header holds the version at byte 8, the key length at 12 and the key hash at 16, with the
  // key from 24. An end record has its magic at 0, flags at 8 and stream size at 16; the last one
  // starts at end - 24, so its flags are at end - 16 and its size at end - 8. A key length one
  // short still fits the file, which leaves the mismatch with the hash to reveal it.
  const struct {
    const char* what;
    std::string bytes;
    EntryCheck check;
  } cases[] = {
      {"initial magic", flipped(0), EntryCheck::BadHeader},
      {"version 4", with32(8, 4), EntryCheck::UnknownVersion},
      {"version 6", with32(8, 6), EntryCheck::UnknownVersion},
      {"key length 0", with32(12, 0), EntryCheck::BadKey},
      {"key length past the end", with32(12, static_cast<uint32_t>(end)), EntryCheck::BadKey},
      {"key length one short", with32(12, static_cast<uint32_t>(keyLength - 1)), EntryCheck::BadKey},
      {"key hash", flipped(16), EntryCheck::BadKey},
      {"key byte", flipped(24 + 5), EntryCheck::BadKey},
      {"stream 1 record magic", flipped(bodyEnd), EntryCheck::BadEndRecord},
      {"stream 1 record unknown flag", with32(bodyEnd + 8, 3), EntryCheck::BadEndRecord},
      {"stream 0 record magic", flipped(end - 24), EntryCheck::BadEndRecord},
      {"stream 0 record unknown flag", with32(end - 16, 7), EntryCheck::BadEndRecord},
      {"stream 0 size too large", with32(end - 8, static_cast<uint32_t>(end)), EntryCheck::BadEndRecord},
      {"stream 0 CRC", flipped(streamZero + 8), EntryCheck::BadCrc},
      {"key digest", flipped(end - 24 - 1), EntryCheck::BadKeyDigest},
      {"last record cut short", good.substr(0, end - 10), EntryCheck::BadEndRecord},
      {"cut to its header", good.substr(0, 24), EntryCheck::BadHeader},
      {"empty", "", EntryCheck::BadHeader},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.bytes).check, c.check) << c.what;

  // A stream 0 that is whole but says what the decoder does not know.
  const struct {
    const char* what;
    // Bytes 0 to 3 of the pickle are its payload size, 4 to 7 the flags and 8 to 11 the extra
    // flags, low byte first. Setting 0x10 in byte 6 therefore sets bit 20 and turns 0x80040003
    // into 0x80140003. In byte 4 the version is overwritten.
    std::function<void(std::string&)> change;
    ResponseInfoCheck check;
  } infoCases[] = {
      {"version 2", [](std::string& p) { p[4] = 2; }, ResponseInfoCheck::UnknownVersion},
      {"SCT list bit", [](std::string& p) { p[6] = static_cast<char>(p[6] | 0x10); },
       ResponseInfoCheck::UnknownFlags},
      {"extra bit 3", [](std::string& p) { p[8] = static_cast<char>(p[8] | 0x08); },
       ResponseInfoCheck::UnknownFlags},
      {"extra bit 4 (compressed body)", [](std::string& p) { p[8] = static_cast<char>(p[8] | 0x10); },
       ResponseInfoCheck::UnknownFlags},
      {"a field bit without its field", [](std::string& p) { p[5] = static_cast<char>(p[5] | 0x01); },
       ResponseInfoCheck::Malformed},
      {"a byte left over", [](std::string& p) {
         // Four bytes keep the pickle aligned, and the stated size, which leaves out its own 4
         // bytes, is raised to match. Only a decoder that checks for unread payload after the last
         // field can then refuse it.
         p.append(4, '\0');
         PutLittleEndian32(p, 0, static_cast<uint32_t>(p.size() - 4));
       }, ResponseInfoCheck::Malformed},
      {"payload size wrong", [](std::string& p) { PutLittleEndian32(p, 0, 3); }, ResponseInfoCheck::Malformed},
      {"headers length negative", [](std::string& p) { PutLittleEndian32(p, 36, 0xffffffffu); },
       ResponseInfoCheck::Malformed},
  };
  for (const auto& c : infoCases) {
    const ReadFixture changed = Read(WithResponseInfo(good, c.change));
    // The entry around the pickle must still read as Ok; otherwise the refusal would come from the
    // file checks and the decoder would go untested.
    ASSERT_EQ(changed.check, EntryCheck::Ok) << c.what;
    ResponseInfo info;
    EXPECT_EQ(DecodeResponseInfo(changed.layout.responseInfo, info), c.check) << c.what;
  }
}

TEST(ResponseInfo, EveryFieldTheFlagsAnnounceRoundTrips) {
  ResponseInfo info;
  // A flag announces a field, so the flags here and the values below must be kept in step. Bit 13
  // and extra bit 0 have no field set for them here; they are covered by comparing the pickles
  // whole.
  info.flags = kResponseInfoVersion | kHasCertificate | kHasSecurityBits | kHasCertStatus |
               kHasVaryData | kHasSslConnectionStatus | kHasAlpnProtocol | kHasConnectionInfo |
               kHasKeyExchangeGroup | kHasStaleRevalidateTimeout | kHasPeerSignatureAlgorithm |
               kHasDnsAliases | kHasBrowserRunId | kHasExtraFlags | (1u << 13);
  info.extraFlags = 1 | kExtraHasProxyChain | kExtraHasOriginalResponseTime;
  info.requestTime = 13390000000000000;
  info.responseTime = info.requestTime + 5;
  info.originalResponseTime = info.responseTime;
  // The length 31 takes in the 30 written characters and the literal's own terminator, so the
  // inner NULs survive. It is no multiple of 4, so the pickle has to pad it, as it does the 7
  // bytes of "issuer!" but not the 4 of "leaf".
  info.rawHeaders = std::string("HTTP/1.1 200 OK\0Vary: Accept\0\0", 31);
  info.certificates = {"leaf", "issuer!"};
  info.certStatus = 7;
  info.securityBits = 256;
  info.sslConnectionStatus = 0x601302;
  info.varyType = 1;
  info.varyDigest = std::string(32, '\x5a');
  info.socketHost = "::1";
  info.socketPort = 8443;
  info.alpnProtocol = "h2";
  info.connectionInfo = 1;
  info.keyExchangeGroup = 29;
  info.staleRevalidateTimeout = 99;
  info.peerSignatureAlgorithm = 0x804;
  info.dnsAliases = {"a.example", "b.example"};
  // A negative value, so the sign has to survive the trip too.
  info.browserRunId = -3;
  info.proxyChain = {{2, "proxy.example:3128"}};
  const std::string pickle = EncodeResponseInfo(info);
  ResponseInfo decoded;
  ASSERT_EQ(DecodeResponseInfo(pickle, decoded), ResponseInfoCheck::Ok);
  EXPECT_EQ(EncodeResponseInfo(decoded), pickle);
  // Equal pickles alone would not reveal a field that the encoder leaves out both times, so some
  // decoded values are also compared with the originals.
  EXPECT_EQ(decoded.dnsAliases, info.dnsAliases);
  EXPECT_EQ(decoded.proxyChain.at(0).hostAndPort, "proxy.example:3128");
  EXPECT_EQ(decoded.varyDigest, info.varyDigest);
  // Cuts the pickle at 4-byte steps, from the bare size word up to one word short of the whole.
  // The flags still announce the missing fields, so running out of data must give Malformed.
  for (std::size_t cut = 4; cut < pickle.size(); cut += 4) {
    std::string shorter = pickle.substr(0, cut);
    // The size is made to fit the cut, for example 8 for a cut at 12, which leaves just the two
    // flag words. Otherwise the wrong size alone would explain the refusal.
    PutLittleEndian32(shorter, 0, static_cast<uint32_t>(cut - 4));
    EXPECT_EQ(DecodeResponseInfo(shorter, decoded), ResponseInfoCheck::Malformed) << cut;
  }
}

}  // namespace
}  // namespace tavrolunde
