// Stream 0 of an entry: the pickled response info (version 3). Each optional
// field is announced by a flag bit, so a bit this code does not know would
// shift every field after it: such entries are refused, never guessed at.
// The encoder writes exactly the fields the flags announce, in the order the
// browser writes them, so a decoded entry encodes to the same bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrolunde::platform::chromium {

inline constexpr int32_t kResponseInfoVersion = 3;

// Flag bits that announce a field.
inline constexpr uint32_t kHasCertificate = 1u << 8;
inline constexpr uint32_t kHasSecurityBits = 1u << 9;
inline constexpr uint32_t kHasCertStatus = 1u << 10;
inline constexpr uint32_t kHasVaryData = 1u << 11;
inline constexpr uint32_t kHasSslConnectionStatus = 1u << 16;
inline constexpr uint32_t kHasAlpnProtocol = 1u << 17;
inline constexpr uint32_t kHasConnectionInfo = 1u << 18;
inline constexpr uint32_t kHasKeyExchangeGroup = 1u << 22;
inline constexpr uint32_t kHasStaleRevalidateTimeout = 1u << 24;
inline constexpr uint32_t kHasPeerSignatureAlgorithm = 1u << 25;
inline constexpr uint32_t kHasDnsAliases = 1u << 27;
inline constexpr uint32_t kHasBrowserRunId = 1u << 30;
inline constexpr uint32_t kHasExtraFlags = 1u << 31;
// Extra-flag bits that announce a field.
inline constexpr uint32_t kExtraHasProxyChain = 1u << 1;
inline constexpr uint32_t kExtraHasOriginalResponseTime = 1u << 2;

struct ProxyServer {
  int32_t scheme = 0;
  std::string hostAndPort;
};

struct ResponseInfo {
  uint32_t flags = kResponseInfoVersion;
  uint32_t extraFlags = 0;
  int64_t requestTime = 0;  // microseconds since 1601-01-01 UTC
  int64_t responseTime = 0;
  int64_t originalResponseTime = 0;
  std::string rawHeaders;  // status line NUL, "Name: value" NUL ..., final NUL
  std::vector<std::string> certificates;
  uint32_t certStatus = 0;
  int32_t securityBits = 0;
  int32_t sslConnectionStatus = 0;
  int32_t varyType = 0;
  std::string varyDigest;
  std::string socketHost;
  uint16_t socketPort = 0;
  std::string alpnProtocol;
  int32_t connectionInfo = 0;
  int32_t keyExchangeGroup = 0;
  int64_t staleRevalidateTimeout = 0;
  int32_t peerSignatureAlgorithm = 0;
  std::vector<std::string> dnsAliases;
  int64_t browserRunId = 0;
  std::vector<ProxyServer> proxyChain;
};

enum class ResponseInfoCheck {
  Ok,
  Malformed,       // the pickle or a field is cut short, or bytes are left over
  UnknownVersion,  // the version byte is not 3
  UnknownFlags,    // a flag or extra-flag bit this decoder does not know
};

ResponseInfoCheck DecodeResponseInfo(std::string_view pickle, ResponseInfo& info);
std::string EncodeResponseInfo(const ResponseInfo& info);

}  // namespace tavrolunde::platform::chromium
