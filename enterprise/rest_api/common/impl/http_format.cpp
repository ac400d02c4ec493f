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

}  // namespace

Json::Value ParseJson(const Http::Response& response, BodyInMessage bodyInMessage) {
  Json::Value root;
  const std::string text = ResponseText(response);
  Json::Reader reader;
  if (reader.parse(text, root, true)) return root;
  const std::string message = Common::FormatTemplate(
      std::string("Failed to parse response json: {0}"), BodyForMessage(text, bodyInMessage));
  throw Common::Error(kParseJsonTag, kResponseNotJsonCode, message.c_str());
}

std::string WriteStyledJson(const Json::Value& value) {
  Json::StyledWriter writer;
  return writer.write(value);
}

}  // namespace RestApi
