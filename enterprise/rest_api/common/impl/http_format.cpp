// ParseJson and the styled writer glue.
#include "enterprise/rest_api/common/impl/http_format.h"

#include <json/json.h>

#include <cstdint>
#include <limits>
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

// The body's bytes where they lie: parsing needs no copy of them.
struct BodyBytes {
  const char* data = "";
  size_t size = 0;
  std::string Text() const { return std::string(data, size); }
};

// The same bytes Http::BodyToText would give.
BodyBytes ResponseBytes(const Http::Response& response) {
  BodyBytes bytes;
  const Http::Body* body = response.GetBody();
  if (body == nullptr || !body->IsBuffered()) return bytes;
  const uint8_t* data = body->Data(std::numeric_limits<uint32_t>::max());
  const uint32_t size = body->Size();
  if (data == nullptr || size == 0) return bytes;
  bytes.data = reinterpret_cast<const char*>(data);
  bytes.size = size;
  return bytes;
}

std::string BodyForMessage(const std::string& text, BodyInMessage bodyInMessage) {
  if (bodyInMessage == BodyInMessage::kQuote) return text;
  return "(" + std::to_string(text.size()) + " bytes withheld: the answer may hold credentials)";
}

// jsoncpp throws for some documents (nesting beyond its stack limit) instead of
// reporting them: those are not JSON we can read either.
bool ParseDocument(const BodyBytes& bytes, Json::Value& root) {
  // One reader per thread: parse starts each document afresh, and making a reader
  // costs more than parsing a short answer.
  thread_local Json::Reader reader;
  try {
    return reader.parse(bytes.data, bytes.data + bytes.size, root, true);
  } catch (const Json::Exception&) {
    return false;
  }
}

}  // namespace

Json::Value ParseJson(const Http::Response& response, BodyInMessage bodyInMessage) {
  Json::Value root;
  const BodyBytes bytes = ResponseBytes(response);
  if (ParseDocument(bytes, root)) return root;
  const std::string message =
      Common::FormatTemplate(std::string("Failed to parse response json: {0}"),
                             BodyForMessage(bytes.Text(), bodyInMessage));
  throw Common::Error(kParseJsonTag, kResponseNotJsonCode, message.c_str());
}

std::string WriteStyledJson(const Json::Value& value) {
  Json::StyledWriter writer;
  return writer.write(value);
}

}  // namespace RestApi
