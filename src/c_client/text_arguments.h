// Copying the C texts of an argument struct into the library's records, each checked
// as UTF-8 first; a null text is the empty text.
#ifndef SRC_C_CLIENT_TEXT_ARGUMENTS_H
#define SRC_C_CLIENT_TEXT_ARGUMENTS_H

#include <string>

#include "account_server/c_client.h"
#include "c_error.h"
#include "own_sites.h"

namespace AscC {

// Reads texts one after the other and keeps the first failure.
class TextArguments {
 public:
  explicit TextArguments(const OwnSite& site) : site_(site) {}

  // Copies text into out unless an earlier text failed; member names it in a failure.
  void Read(const char* text, const char* member, std::string& out);
  // The first failure (ASC_ERROR_INVALID_UTF8), handed to the caller; null if none.
  asc_error* TakeFailure();

 private:
  const OwnSite& site_;
  ErrorPtr failure_;
};

}  // namespace AscC

#endif  // SRC_C_CLIENT_TEXT_ARGUMENTS_H
