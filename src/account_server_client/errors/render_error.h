// The multi-line text form of an error chain, as written into the final log line
// of a failed operation. Lines are separated by line feeds; every line after the
// first of a record starts with "| ", and records are separated by a line "|".
#ifndef ACCOUNT_SERVER_CLIENT_ERRORS_RENDER_ERROR_H
#define ACCOUNT_SERVER_CLIENT_ERRORS_RENDER_ERROR_H

#include <string>

#include "account_server/error.h"

namespace Common {

// Puts "| " after every line feed of text.
std::u16string IndentLines(const std::u16string& text);

// The text of error's head record; first says whether it opens the text ("Error")
// or follows another record (a line feed, "| error").
std::u16string RenderError(const Error& error, bool first);

// The text of every record of the chain, head first.
std::u16string RenderErrorChain(const Error& error);

}  // namespace Common

#endif  // ACCOUNT_SERVER_CLIENT_ERRORS_RENDER_ERROR_H
