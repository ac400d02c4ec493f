// Text arguments: the UTF-8 check comes before anything is copied or sent.
#include "text_arguments.h"

#include "own_errors.h"
#include "utf8_check.h"

namespace AscC {

void TextArguments::Read(const char* text, const char* member, std::string& out) {
  if (failure_ != nullptr) return;
  if (text == nullptr) {
    out.clear();
    return;
  }
  size_t badOffset = 0;
  if (!IsValidUtf8(text, badOffset)) {
    failure_.reset(InvalidUtf8(site_, member, badOffset));
    return;
  }
  out.assign(text);
}

asc_error* TextArguments::TakeFailure() { return failure_.release(); }

}  // namespace AscC
