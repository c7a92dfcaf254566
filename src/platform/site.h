// The registrable domain of a host ("eTLD+1": `www.example.co.uk` ->
// `example.co.uk`), found with the Public Suffix List, so that a browser's
// partitioned cache keys name the same site the browser itself computes.
#pragma once

#include <string>
#include <string_view>

namespace tavrolunde::platform {

// The registrable domain of the lower-case `host`, or the host itself when it
// has none (an IP address, `localhost`, a public suffix itself).
std::string RegistrableDomain(std::string_view host);

}  // namespace tavrolunde::platform
