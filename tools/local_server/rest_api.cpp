// The REST endpoints. Every one checks the bearer token first, then the id or the body.
#include "rest_api.h"

#include <optional>

#include "http_reply.h"
#include "percent_decoding.h"

namespace LocalServer {
namespace {

// Answers requests to read an object, register a client and unregister one, using the store for
// tokens and data. Each endpoint runs a chain of checks and returns at the first failure with an
// error answer; the success answer comes last. The helpers that parse input either write the error
// answer themselves, as the id decoder does, or hand back a result from which the caller writes
// it.
void ReplyInvalidToken(httplib::Response& response) {
  response.set_header("WWW-Authenticate", "Bearer error=\"invalid_token\"");
  ReplyError(response, 401, "invalid_token");
}

// On failure the 400 is already written, so a caller must just return. A '+' is kept: "a%2Fb+c"
// becomes "a/b+c".
std::optional<std::string> DecodeId(const std::string& raw_id, httplib::Response& response) {
  auto id = PercentDecode(raw_id, false);
  if (!id) ReplyError(response, 400, "invalid_request", "the id holds a broken percent escape");
  return id;
}

// Reads a string member into `out`; a missing member is accepted unless it is required.
bool ReadText(const Json::Value& body, const char* name, bool required, std::string& out) {
  const Json::Value& member = body[name];
  if (member.isNull()) return !required;
  if (!member.isString()) return false;
  out = member.asString();
  return true;
}

std::optional<ClientRegistration> ReadRegistration(const Json::Value& body, std::string& error) {
  ClientRegistration registration;
  // Empty text is refused here as well, since ReadText alone would accept it.
  if (!ReadText(body, "client_id", true, registration.client_id) ||
      registration.client_id.empty()) {
    error = "\"client_id\" must be a non-empty string";
    return std::nullopt;
  }
  if (!ReadText(body, "type", true, registration.type) ||
      !ReadText(body, "tenant_id", true, registration.tenant_id) ||
      !ReadText(body, "token_endpoint_auth_method", false,
                registration.token_endpoint_auth_method)) {
    error = "\"type\", \"tenant_id\" and \"token_endpoint_auth_method\" must be strings";
    return std::nullopt;
  }
  // A missing or null "data" becomes an empty object, so the check below fails just for other
  // types such as arrays, strings and numbers.
  registration.data = body["data"].isNull() ? Json::Value(Json::objectValue) : body["data"];
  if (!registration.data.isObject()) {
    error = "\"data\" must be an object";
    return std::nullopt;
  }
  return registration;
}

void ReplyRegistered(const ClientRegistration& registration, const IssuedCredentials& credentials,
                     httplib::Response& response) {
  Json::Value answer(Json::objectValue);
  answer["client_id"] = registration.client_id;
  answer["client_secret"] = credentials.client_secret;
  answer["registration_access_token"] = credentials.registration_access_token;
  ReplyJson(response, 201, answer);
}

}  // namespace

bool RestApi::HasValidBearer(const httplib::Request& request) const {
  // A missing header reads as empty text, which has no bearer prefix, so the result is false.
  const auto token = BearerToken(request.get_header_value("Authorization"));
  return token && store_.IsValidToken(*token);
}

void RestApi::GetObject(ObjectKind kind, const std::string& raw_id, const httplib::Request& request,
                        httplib::Response& response) const {
  if (!HasValidBearer(request)) return ReplyInvalidToken(response);
  const auto id = DecodeId(raw_id, response);
  if (!id) return;
  const auto object = store_.Find(kind, *id);
  if (!object) return ReplyError(response, 404, "not_found");
  ReplyJson(response, 200, *object);
}

void RestApi::Register(const httplib::Request& request, httplib::Response& response) const {
  if (!HasValidBearer(request)) return ReplyInvalidToken(response);
  const auto body = ParseJsonBody(request.body);
  // The object check comes before members are read, because looking up a name in an array or a
  // string is an error in JsonCpp.
  if (!body || !body->isObject()) {
    return ReplyError(response, 400, "invalid_request", "the body is not a JSON object");
  }
  std::string error;
  const auto registration = ReadRegistration(*body, error);
  if (!registration) return ReplyError(response, 400, "invalid_request", error);
  // A missing header reads as empty text and is refused unless "tenant_id" is empty too.
  if (request.get_header_value("X-Apigw-Tenant-Id") != registration->tenant_id) {
    return ReplyError(response, 400, "invalid_request",
                      "X-Apigw-Tenant-Id differs from \"tenant_id\"");
  }
  IssuedCredentials credentials;
  // Only kRegistered leaves the switch without an error answer, and then the credentials are sent
  // to the client.
  switch (store_.Register(*registration, credentials)) {
    case RegistrationOutcome::kAlreadyRegistered:
      return ReplyError(response, 409, "ReasonClientAlreadyRegistered");
    case RegistrationOutcome::kUnknownTenant:
      return ReplyError(response, 400, "invalid_request", "the tenant is not known");
    case RegistrationOutcome::kRegistered:
      break;
  }
  ReplyRegistered(*registration, credentials, response);
}

void RestApi::Unregister(const std::string& raw_id, const httplib::Request& request,
                         httplib::Response& response) const {
  // Decoded here without an answer, so that a broken id from a caller without a valid token gets
  // 401, not 400.
  const auto id = PercentDecode(raw_id, false);
  const auto token = BearerToken(request.get_header_value("Authorization"));
  // Either token is enough: one the store accepts as the registration token for this id, or a
  // valid access token. A broken id rules out the first.
  const bool own_token = id && token && store_.IsRegistrationToken(*id, *token);
  if (!own_token && !HasValidBearer(request)) return ReplyInvalidToken(response);
  // Reached with a broken id just when the access token is valid; DecodeId then writes the 400,
  // and past this line `id` holds a value.
  if (!DecodeId(raw_id, response)) return;
  if (!store_.Unregister(*id)) return ReplyError(response, 404, "not_found");
  response.status = 204;
}

}  // namespace LocalServer
