// JSON glue of the REST client: response bodies are read with jsoncpp's Reader,
// request documents are written with its StyledWriter.
#ifndef ACCOUNT_SERVER_CLIENT_REST_JSON_GLUE_H
#define ACCOUNT_SERVER_CLIENT_REST_JSON_GLUE_H

#include <json/json.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "account_server/error.h"
#include "http/http_library.h"

namespace AccountServer {

// Whether the message of a parse failure may quote the response body. Answers that
// carry credentials (client secrets, tokens) withhold it, so that no secret ends up
// in an error message or a log line.
enum class BodyInMessage { kQuote, kWithhold };

// The bytes BodyToText would give, where they lie: reading them needs no copy.
// Empty (but never null) for a missing or unbuffered body.
std::string_view ResponseBytes(const Http::Response& response);

// Sets root to the root value of the response body, of any type. When the body is
// not JSON, root stays as it was and the failure (code 0x02900001, the body's quote
// under the call's redactor or its withheld size in the message) comes back.
// Never throws for the body's sake.
Common::Error ReadJsonAnswer(const Http::Response& response, BodyInMessage bodyInMessage,
                             Json::Value& root);

// The text StyledWriter makes of value (indentation 3, right margin 74).
std::string WriteStyledJson(const Json::Value& value);

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_REST_JSON_GLUE_H
