// The client-credentials grant: form checks, client authentication, scope checks, in the
// order in which the errors are reported.
#include "token_endpoint.h"

#include <cctype>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "http_reply.h"
#include "percent_decoding.h"

namespace LocalServer {
namespace {

// Answers a token request by running checks in a fixed order, where the first failure writes an
// error reply and ends the request. ReadForm turns the body into a map with unique names, from
// which Handle takes the grant type, the client's credentials and the scopes. The account store
// authenticates the client, knows the scopes and issues the token. Handle itself keeps no state
// between requests beyond its reference to that store.
constexpr int kExpiresInSeconds = 3600;

// Compares the media type without regard to case and allows parameters after it.
// "Application/X-WWW-Form-Urlencoded; charset=utf-8" passes, while a longer type name that merely
// starts the same way doesn't.
bool IsFormContentType(const std::string& content_type) {
  static const std::string kForm = "application/x-www-form-urlencoded";
  if (content_type.size() < kForm.size()) return false;
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    // The cast matters because tolower is undefined for negative values, which a plain char above
    // 127 can give.
    if (std::tolower(static_cast<unsigned char>(content_type[i])) != kForm[i]) return false;
  }
  return content_type.size() == kForm.size() || content_type[kForm.size()] == ';' ||
         content_type[kForm.size()] == ' ';
}

// The form as a map; empty (after answering) when it is not a well-formed form.
std::optional<std::map<std::string, std::string>> ReadForm(const httplib::Request& request,
                                                           httplib::Response& response) {
  if (!IsFormContentType(request.get_header_value("Content-Type"))) {
    ReplyError(response, 400, "invalid_request",
               "the body must be application/x-www-form-urlencoded");
    return std::nullopt;
  }
  const auto fields = ParseForm(request.body);
  if (!fields) {
    ReplyError(response, 400, "invalid_request", "the form holds a broken percent escape");
    return std::nullopt;
  }
  std::map<std::string, std::string> form;
  for (const auto& [name, value] : *fields) {
    // emplace leaves an existing entry alone and reports false, so a second field of the same name
    // is caught even if its value is identical.
    if (!form.emplace(name, value).second) {
      ReplyError(response, 400, "invalid_request", "a form field is repeated");
      return std::nullopt;
    }
  }
  return form;
}

// Splits on whitespace, so "a b" is looked up as "a" and then "b". An empty scope has no words and
// passes.
bool ScopesAreKnown(const AccountStore& store, const std::string& scope) {
  std::istringstream words(scope);
  std::string word;
  while (words >> word) {
    if (!store.IsKnownScope(word)) return false;
  }
  return true;
}

// Returns a reference into the form, or to a static empty string that outlives the call. The
// result is valid only as long as the form is.
const std::string& Field(const std::map<std::string, std::string>& form, const std::string& name) {
  static const std::string kEmpty;
  const auto found = form.find(name);
  return found == form.end() ? kEmpty : found->second;
}

}  // namespace

void TokenEndpoint::Handle(const httplib::Request& request, httplib::Response& response) const {
  response.set_header("Cache-Control", "no-store");
  const auto form = ReadForm(request, response);
  if (!form) return;
  // Field can't tell an absent field from an empty one, hence the count. A present but empty
  // grant_type gets the unsupported_grant_type error below instead.
  if (form->count("grant_type") == 0) {
    return ReplyError(response, 400, "invalid_request", "grant_type is missing");
  }
  if (Field(*form, "grant_type") != "client_credentials") {
    return ReplyError(response, 400, "unsupported_grant_type");
  }
  const std::string& client_id = Field(*form, "client_id");
  const std::string& client_secret = Field(*form, "client_secret");
  // A missing id or secret reaches the store as an empty string, without an error of its own.
  if (!store_.Authenticates(client_id, client_secret)) {
    return ReplyError(response, 401, "invalid_client");
  }
  const std::string& scope = Field(*form, "scope");
  if (!ScopesAreKnown(store_, scope)) return ReplyError(response, 400, "invalid_scope");
  // Checked again on issue: the client may have been deleted in between.
  const auto token = store_.IssueToken(client_id, client_secret);
  if (!token) return ReplyError(response, 401, "invalid_client");
  Json::Value answer(Json::objectValue);
  answer["access_token"] = *token;
  answer["token_type"] = "Bearer";
  answer["expires_in"] = kExpiresInSeconds;
  // The scope is echoed as the client sent it, and left out if none was asked for.
  if (!scope.empty()) answer["scope"] = scope;
  ReplyJson(response, 200, answer);
}

}  // namespace LocalServer
