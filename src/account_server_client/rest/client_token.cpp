// The client token: an OAuth 2.0 client-credentials form posted to the token
// endpoint, sent once or through the retry loop, and its "access_token" member;
// also the settings of the session it is sent through.
#include <json/json.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "account_server/error_codes.h"
#include "errors/format_template.h"
#include "errors/make_error.h"
#include "errors/record_layout.h"
#include "errors/utf.h"
#include "rest/api_conventions.h"
#include "rest/json_answer.h"
#include "rest/json_glue.h"
#include "rest/operation_bodies.h"
#include "rest/redactor.h"
#include "rest/request_execution.h"
#include "rest/send_with_retries.h"
#include "rest/url_encoding.h"
#include "sites.h"

namespace AccountServer {
namespace {

// The values are encoded before the templates are filled, so they hold no braces.
std::string TokenForm(const AccountServer_ClientTokenParams& params) {
  std::string form = Common::FormatTemplate(
      std::string("grant_type=client_credentials&client_id={0}&client_secret={1}"),
      std::vector<std::string>{EncodeFormValue(params.clientId),
                               EncodeFormValue(params.clientSecret)});
  if (!params.scope.empty()) {
    form += Common::FormatTemplate(std::string("&scope={0}"), EncodeFormValue(params.scope));
  }
  return form;
}

HeaderMap TokenHeaders(const AccountServer_ClientTokenParams& params) {
  // Emplaced: an initializer list would build each text twice.
  HeaderMap headers;
  headers.emplace(kRequestedWithName, kRequestedWithValue);
  headers.emplace("Content-Type", "application/x-www-form-urlencoded");
  if (!params.userAgent.empty()) headers["User-Agent"] = params.userAgent;
  return headers;
}

// A bad request or access-denied answer whose reason is "invalid_scope" names the
// scope; every other failure is returned unchanged.
Common::Error TranslateFailure(const Common::Error& error, const std::string& scope,
                               const Http::Response* response) {
  Common::Error status = error.FindCode(ErrorCodes::kBadRequest);
  if (!status.IsFailure()) status = error.FindCode(ErrorCodes::kAccessDeniedStatus);
  if (!status.IsFailure() || response == nullptr) return error;
  if (GetErrorReason(response) != "invalid_scope") return error;
  Common::Error invalidScope = Common::MakeError(
      Sites::kTokenInvalidScope, AccountServer::ErrorCodes::kInvalidScope,
      Common::FormatTemplate(std::u16string(u"Invalid scope: {0}"), Common::Utf8ToUtf16(scope)));
  invalidScope.SetCause(error);
  return invalidScope;
}

}  // namespace

// Without retries the HTTP library makes a single connection attempt
// (connectionAttempts), as GetClientToken sends a single exchange.
Http::Client::SessionSettings ClientTokenSessionSettings(
    const AccountServer_ClientTokenParams& params) {
  Http::Client::SessionSettings settings;
  if (!params.retry.enabled) settings.connectionAttempts = 1;
  return settings;
}

Common::Error GetClientToken(RequestSession& session, const AccountServer_ClientTokenParams& params,
                             std::string& accessToken) {
  // The answer carries the access token, so no message quotes it.
  const Redactor redactor(params.clientSecret, BodyInMessage::kWithhold);
  const RedactionScope scope(redactor);
  const std::string url = params.baseUrl + "/idp/token";
  const std::unique_ptr<SimpleRequest> request =
      CreateStringRequest(url, Http::Method::Post, TokenHeaders(params), TokenForm(params));
  std::unique_ptr<Http::Response> response;
  const Common::Error error =
      params.retry.enabled
          ? SendWithRetries(Sites::kTokenRetryLoop, url, session, *request, params.retry, response)
          : ExecuteRequest(Sites::kTokenSingleExchange, session, *request, response);
  if (error.IsFailure()) return TranslateFailure(error, params.scope, response.get());
  Json::Value answer;
  const Common::Error notJson = ReadJsonAnswer(*response, BodyInMessage::kWithhold, answer);
  if (notJson.IsFailure()) return notJson;
  std::string token;
  if (!ReadMemberString(answer, "access_token", token))
    return UnexpectedAnswer(Sites::kTokenAnswer);
  accessToken = std::move(token);
  return Common::kSuccess;
}

}  // namespace AccountServer
