// Small helpers shared by the endpoints: the raw request path, the bearer token of a
// request, and JSON answers.
#ifndef LOCAL_SERVER_HTTP_REPLY_H
#define LOCAL_SERVER_HTTP_REPLY_H

#include <httplib.h>
#include <json/value.h>

#include <optional>
#include <string>

namespace LocalServer {

// The request target as received, without its query: ids in it are still percent-encoded.
std::string RawPath(const httplib::Request& request);

// The token of an "Authorization: Bearer <token>" (or "bearer <token>") header.
std::optional<std::string> BearerToken(const std::string& authorization);

// Parses a request body as JSON; empty when it is not JSON.
std::optional<Json::Value> ParseJsonBody(const std::string& body);

void ReplyJson(httplib::Response& response, int status, const Json::Value& body);
// {"error": code} plus "error_description" when `description` is not empty.
void ReplyError(httplib::Response& response, int status, const std::string& code,
                const std::string& description = "");

}  // namespace LocalServer

#endif  // LOCAL_SERVER_HTTP_REPLY_H
