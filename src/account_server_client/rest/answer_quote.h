// How a message or a log line shows an answer it quotes: a few KiB of it at most,
// saying how much was left out, with the call's secret redacted; or only its size
// when the answer may carry credentials.
#ifndef ACCOUNT_SERVER_CLIENT_REST_ANSWER_QUOTE_H
#define ACCOUNT_SERVER_CLIENT_REST_ANSWER_QUOTE_H

#include <cstddef>
#include <string>
#include <string_view>

#include "rest/redactor.h"

namespace AccountServer {

// Bytes of one answer that a text quotes at most: enough to read an error page,
// few enough that a huge answer cannot make every message and log line huge.
constexpr size_t kQuotedAnswerBytes = 4096;

// bytes redacted, cut to at most kQuotedAnswerBytes (before the first NUL, which
// would end the message anyway; on a UTF-8 character boundary; never inside the
// secret) and then followed by " ... (N more bytes not shown)". The note is ASCII:
// narrow messages are widened byte by byte.
std::string QuoteAnswer(std::string_view bytes, const Redactor& redactor);

// "(N bytes withheld: the answer may hold credentials)".
std::string WithheldAnswer(size_t size);

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_REST_ANSWER_QUOTE_H
