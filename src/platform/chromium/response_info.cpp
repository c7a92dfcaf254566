// The response info's pickle, field by field in the browser's order; see
// response_info.h. The SCT list (bit 20) has a layout not established here,
// so it counts among the unknown bits.
#include "platform/chromium/response_info.h"

#include "platform/chromium/pickle.h"

namespace tavrolunde::platform::chromium {

namespace {

// Bits that announce nothing but themselves: truncated, HTTP/2, ALPN
// negotiated, via proxy, auth used, unused since prefetch, PKP bypassed,
// restricted prefetch, unused, encrypted client hello.
constexpr uint32_t kFlagOnlyBits = (1u << 12) | (1u << 13) | (1u << 14) | (1u << 15) |
                                   (1u << 19) | (1u << 21) | (1u << 23) | (1u << 26) |
                                   (1u << 28) | (1u << 29);
// The low byte is the version, which is compared separately, so all its bits count as known here.
// A bit may join this mask only together with its read and its write at the same place in the
// field order; otherwise the decoder would misread what follows instead of refusing the entry.
constexpr uint32_t kKnownFlags =
    0xffu | kFlagOnlyBits | kHasCertificate | kHasSecurityBits | kHasCertStatus | kHasVaryData |
    kHasSslConnectionStatus | kHasAlpnProtocol | kHasConnectionInfo | kHasKeyExchangeGroup |
    kHasStaleRevalidateTimeout | kHasPeerSignatureAlgorithm | kHasDnsAliases | kHasBrowserRunId |
    kHasExtraFlags;
// Bit 0: a shared dictionary was used (no field).
constexpr uint32_t kKnownExtraFlags = 1u | kExtraHasProxyChain | kExtraHasOriginalResponseTime;
constexpr int32_t kVarySha256 = 1;
// The pickle holds no length for the digest, so the reader has to know it.
constexpr std::size_t kVaryDigestSize = 32;
// The word a proxy chain starts with (an unset chain index).
constexpr int32_t kNoProxyChainMarker = -1;

// A count read from the file bounds no allocation: each string read takes
// at least 4 bytes of what is left, so a false count fails on the way.
bool ReadStrings(PickleReader& reader, std::vector<std::string>& strings) {
  int32_t count = 0;
  // A negative count is refused, since the loop would otherwise take it for an empty list; 0 is a
  // valid empty list.
  if (!reader.Int32(count) || count < 0) return false;
  strings.clear();
  for (int32_t i = 0; i < count; ++i) {
    std::string text;
    if (!reader.String(text)) return false;
    strings.push_back(std::move(text));
  }
  return true;
}

// The counterpart of ReadStrings: the count is written even when it is 0, because the flag bit
// alone tells the reader to expect it.
void WriteStrings(PickleWriter& writer, const std::vector<std::string>& strings) {
  writer.Int32(static_cast<int32_t>(strings.size()));
  for (const std::string& text : strings) writer.String(text);
}

bool ReadProxyChain(PickleReader& reader, std::vector<ProxyServer>& chain) {
  int32_t marker = 0, count = 0;
  // Any other first word means a layout this reader does not parse, so it is refused rather than
  // taken for the count that follows the marker.
  if (!reader.Int32(marker) || marker != kNoProxyChainMarker) return false;
  if (!reader.Int32(count) || count < 0) return false;
  chain.clear();
  for (int32_t i = 0; i < count; ++i) {
    ProxyServer server;
    if (!reader.Int32(server.scheme) || !reader.String(server.hostAndPort)) return false;
    chain.push_back(std::move(server));
  }
  return true;
}

// The fields before the socket address.
bool ReadSecurityFields(PickleReader& reader, ResponseInfo& info) {
  const uint32_t flags = info.flags;
  // The reads follow the order in the pickle, not the bit numbers: the certificate status (bit 10)
  // comes before the security bits (bit 9). Sorting these lines by bit would swap the two values
  // without any error, as both take 4 bytes.
  if ((flags & kHasCertificate) && !ReadStrings(reader, info.certificates)) return false;
  if ((flags & kHasCertStatus) && !reader.UInt32(info.certStatus)) return false;
  if ((flags & kHasSecurityBits) && !reader.Int32(info.securityBits)) return false;
  if ((flags & kHasSslConnectionStatus) && !reader.Int32(info.sslConnectionStatus)) return false;
  if (flags & kHasVaryData) {
    if (!reader.Int32(info.varyType) || info.varyType != kVarySha256) return false;
    if (!reader.Bytes(kVaryDigestSize, info.varyDigest)) return false;
  }
  return true;
}

// The fields from the socket address on.
bool ReadConnectionFields(PickleReader& reader, ResponseInfo& info) {
  const uint32_t flags = info.flags;
  // No flag announces the socket address, so it is read for every entry, even when the host is
  // empty. The port takes 4 bytes of the pickle, 2 of them padding.
  if (!reader.String(info.socketHost) || !reader.UInt16(info.socketPort)) return false;
  if ((flags & kHasAlpnProtocol) && !reader.String(info.alpnProtocol)) return false;
  if ((flags & kHasConnectionInfo) && !reader.Int32(info.connectionInfo)) return false;
  if ((flags & kHasKeyExchangeGroup) && !reader.Int32(info.keyExchangeGroup)) return false;
  if ((flags & kHasStaleRevalidateTimeout) && !reader.Int64(info.staleRevalidateTimeout)) return false;
  if ((flags & kHasPeerSignatureAlgorithm) && !reader.Int32(info.peerSignatureAlgorithm)) return false;
  if ((flags & kHasDnsAliases) && !ReadStrings(reader, info.dnsAliases)) return false;
  if ((flags & kHasBrowserRunId) && !reader.Int64(info.browserRunId)) return false;
  // Testing the extra bit alone is enough: the extra flags stay 0 unless the entry carried them.
  if ((info.extraFlags & kExtraHasProxyChain) && !ReadProxyChain(reader, info.proxyChain)) return false;
  return true;
}

}  // namespace

// The version is judged first, then the flags, and only then the fields, since their positions
// follow from both. On any result but Ok, `info` may be partly filled and must not be used as an
// entry.
ResponseInfoCheck DecodeResponseInfo(std::string_view pickle, ResponseInfo& info) {
  // Clears what an earlier decode left in a reused struct; above all the extra flags, which are
  // tested below even when this entry has none.
  info = ResponseInfo{};
  PickleReader reader;
  int32_t flags = 0;
  if (!reader.Open(pickle) || !reader.Int32(flags)) return ResponseInfoCheck::Malformed;
  // Bit 31 makes the signed word negative; the cast keeps the bit pattern.
  info.flags = static_cast<uint32_t>(flags);
  if ((info.flags & 0xffu) != kResponseInfoVersion) return ResponseInfoCheck::UnknownVersion;
  // For example, 0x00100003 has version 3 but also bit 20, which is not in the mask, so the entry
  // is refused before any field is read.
  if ((info.flags & ~kKnownFlags) != 0) return ResponseInfoCheck::UnknownFlags;
  if (info.flags & kHasExtraFlags) {
    int32_t extra = 0;
    if (!reader.Int32(extra)) return ResponseInfoCheck::Malformed;
    info.extraFlags = static_cast<uint32_t>(extra);
    if ((info.extraFlags & ~kKnownExtraFlags) != 0) return ResponseInfoCheck::UnknownFlags;
  }
  if (!reader.Int64(info.requestTime) || !reader.Int64(info.responseTime)) {
    return ResponseInfoCheck::Malformed;
  }
  if ((info.extraFlags & kExtraHasOriginalResponseTime) &&
      !reader.Int64(info.originalResponseTime)) {
    return ResponseInfoCheck::Malformed;
  }
  // The calls run from left to right and each continues where the last one stopped, so their order
  // is the file's order. Leftover bytes mean that the flags and the fields disagree, which makes
  // the whole decode fail.
  if (!reader.String(info.rawHeaders) || !ReadSecurityFields(reader, info) ||
      !ReadConnectionFields(reader, info) || !reader.AtEnd()) {
    return ResponseInfoCheck::Malformed;
  }
  return ResponseInfoCheck::Ok;
}

// The flags alone decide what is written: a field filled in without its bit is dropped, and a bit
// set without a value writes the default. With flags of just 3 the pickle has 36 bytes: the size,
// the flags, two 8-byte times, two empty strings of 4 bytes each and the padded port.
std::string EncodeResponseInfo(const ResponseInfo& info) {
  PickleWriter writer;
  const uint32_t flags = info.flags;
  writer.UInt32(flags);
  if (flags & kHasExtraFlags) writer.UInt32(info.extraFlags);
  // Extra bits count only when their word was written; otherwise the reader would meet fields that
  // nothing announced.
  const uint32_t extra = (flags & kHasExtraFlags) ? info.extraFlags : 0;
  writer.Int64(info.requestTime);
  writer.Int64(info.responseTime);
  if (extra & kExtraHasOriginalResponseTime) writer.Int64(info.originalResponseTime);
  writer.String(info.rawHeaders);
  if (flags & kHasCertificate) WriteStrings(writer, info.certificates);
  if (flags & kHasCertStatus) writer.UInt32(info.certStatus);
  if (flags & kHasSecurityBits) writer.Int32(info.securityBits);
  if (flags & kHasSslConnectionStatus) writer.Int32(info.sslConnectionStatus);
  if (flags & kHasVaryData) {
    writer.Int32(info.varyType);
    // Written without a length, so the digest must be exactly kVaryDigestSize bytes for the
    // decoder to find the next field.
    writer.Bytes(info.varyDigest);
  }
  writer.String(info.socketHost);
  writer.UInt16(info.socketPort);
  if (flags & kHasAlpnProtocol) writer.String(info.alpnProtocol);
  if (flags & kHasConnectionInfo) writer.Int32(info.connectionInfo);
  if (flags & kHasKeyExchangeGroup) writer.Int32(info.keyExchangeGroup);
  if (flags & kHasStaleRevalidateTimeout) writer.Int64(info.staleRevalidateTimeout);
  if (flags & kHasPeerSignatureAlgorithm) writer.Int32(info.peerSignatureAlgorithm);
  if (flags & kHasDnsAliases) WriteStrings(writer, info.dnsAliases);
  if (flags & kHasBrowserRunId) writer.Int64(info.browserRunId);
  if (extra & kExtraHasProxyChain) {
    // ReadProxyChain expects this word before the count, also for an empty chain.
    writer.Int32(kNoProxyChainMarker);
    writer.Int32(static_cast<int32_t>(info.proxyChain.size()));
    for (const ProxyServer& server : info.proxyChain) {
      writer.Int32(server.scheme);
      writer.String(server.hostAndPort);
    }
  }
  return writer.Finish();
}

}  // namespace tavrolunde::platform::chromium
