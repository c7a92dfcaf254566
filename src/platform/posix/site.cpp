// Registrable domains through libpsl with Debian's `publicsuffix` list (the
// newest list on the system, else the one built into libpsl).
#include "platform/site.h"

#include <libpsl.h>

namespace tavrolunde::platform {

namespace {

const psl_ctx_t* SuffixList() {
  // Loaded once and kept for the process: the list is read-only once loaded.
  static const psl_ctx_t* const list = [] {
    const psl_ctx_t* latest = psl_latest(nullptr);
    return latest ? latest : psl_builtin();
  }();
  return list;
}

}  // namespace

std::string RegistrableDomain(std::string_view host) {
  const std::string text(host);
  const psl_ctx_t* list = SuffixList();
  const char* domain = list ? psl_registrable_domain(list, text.c_str()) : nullptr;
  return domain ? std::string(domain) : text;
}

}  // namespace tavrolunde::platform
