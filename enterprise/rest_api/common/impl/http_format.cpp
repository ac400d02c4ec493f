// ParseJson and the styled writer glue.
#include "enterprise/rest_api/common/impl/http_format.h"

#include <json/json.h>

#include <string>
#include <vector>

#include "account_server/error.h"
#include "core/common/format_template.h"
#include "core/common/line_tag.h"
#include "http/block_chain_body.h"

namespace RestApi {
namespace {

constexpr Common::LineTag kParseJsonTag = Common::MakeLineTag(
    Common::Site::kHttpFormatHigh, 0xB14F241F, Common::Site::kHttpFormatFile, "ParseJson", 427);

std::string ResponseText(const Http::Response& response) {
  const Http::Body* body = response.GetBody();
  return body == nullptr ? std::string() : Http::BodyToText(*body);
}

std::string BodyForMessage(const std::string& text, BodyInMessage bodyInMessage) {
  if (bodyInMessage == BodyInMessage::kQuote) return text;
  return "(" + std::to_string(text.size()) + " bytes withheld: the answer may hold credentials)";
}

// jsoncpp throws for some documents (nesting beyond its stack limit) instead of
// reporting them: those are not JSON we can read either.
bool ParseDocument(const std::string& text, Json::Value& root) {
  try {
    Json::Reader reader;
    return reader.parse(text, root, true);
  } catch (const Json::Exception&) {
    return false;
  }
}

}  // namespace

Json::Value ParseJson(const Http::Response& response, BodyInMessage bodyInMessage) {
  Json::Value root;
  const std::string text = ResponseText(response);
  if (ParseDocument(text, root)) return root;
  const std::string message = Common::FormatTemplate(
      std::string("Failed to parse response json: {0}"), BodyForMessage(text, bodyInMessage));
  throw Common::Error(kParseJsonTag, kResponseNotJsonCode, message.c_str());
}

std::string WriteStyledJson(const Json::Value& value) {
  Json::StyledWriter writer;
  return writer.write(value);
}

}  // namespace RestApi
