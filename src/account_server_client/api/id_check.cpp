// The id check: an empty id is refused with a message that names it.
#include "api/id_check.h"

#include "account_server/error_codes.h"
#include "errors/make_error.h"
#include "errors/record_layout.h"

namespace AccountServer {

Common::Error CheckIds(const Common::LineTag& tag, std::initializer_list<NamedId> ids) {
  for (const NamedId& id : ids) {
    if (!id.value.empty()) continue;
    const std::string message =
        std::string("The ") + id.what + " is empty; the request was not sent.";
    return Common::MakeError(tag, ErrorCodes::kEmptyId, message.c_str());
  }
  return Common::kSuccess;
}

}  // namespace AccountServer
