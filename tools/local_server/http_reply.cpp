// Request and answer helpers used by every endpoint.
#include "http_reply.h"

#include <json/reader.h>
#include <json/writer.h>

#include <memory>

namespace LocalServer {

// Reads the path, bearer token and JSON body out of requests and writes JSON answers. The readers
// that can fail return an empty optional and leave the answer to the caller; errors go through the
// same JSON writer as other answers.
std::string RawPath(const httplib::Request& request) {
  // "/a?x=1" gives "/a"; without a '?', find returns npos and the whole target is kept.
  return request.target.substr(0, request.target.find('?'));
}

std::optional<std::string> BearerToken(const std::string& authorization) {
  // Just these two spellings count: "BEARER abc" gives empty, while "Bearer " alone gives a
  // present but empty token.
  static const std::string kPrefixes[] = {"Bearer ", "bearer "};
  for (const std::string& prefix : kPrefixes) {
    if (authorization.compare(0, prefix.size(), prefix) == 0) {
      return authorization.substr(prefix.size());
    }
  }
  return std::nullopt;
}

std::optional<Json::Value> ParseJsonBody(const std::string& body) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  if (!reader->parse(body.data(), body.data() + body.size(), &value, nullptr)) {
    return std::nullopt;
  }
  return value;
}

void ReplyJson(httplib::Response& response, int status, const Json::Value& body) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  response.status = status;
  response.set_content(Json::writeString(builder, body), "application/json");
}

void ReplyError(httplib::Response& response, int status, const std::string& code,
                const std::string& description) {
  Json::Value body(Json::objectValue);
  body["error"] = code;
  if (!description.empty()) body["error_description"] = description;
  ReplyJson(response, status, body);
}

}  // namespace LocalServer
