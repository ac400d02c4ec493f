// The JSON answer reader and the styled writer glue.
#include "rest/json_glue.h"

#include <json/json.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "account_server/error.h"
#include "account_server/error_codes.h"
#include "errors/format_template.h"
#include "errors/make_error.h"
#include "http_objects/block_chain_body.h"
#include "rest/answer_quote.h"
#include "rest/redactor.h"
#include "sites.h"

namespace AccountServer {
namespace {

std::string BodyForMessage(std::string_view bytes, BodyInMessage bodyInMessage) {
  if (bodyInMessage == BodyInMessage::kWithhold) return WithheldAnswer(bytes.size());
  return QuoteAnswer(bytes, RedactionScope::Current());
}

// jsoncpp throws for some documents (nesting beyond its stack limit) instead of
// reporting them: those are not JSON we can read either.
bool ParseDocument(std::string_view bytes, Json::Value& root) {
  // One reader per thread: parse starts each document afresh, and making a reader
  // costs more than parsing a short answer.
  thread_local Json::Reader reader;
  try {
    return reader.parse(bytes.data(), bytes.data() + bytes.size(), root, true);
  } catch (const Json::Exception&) {
    return false;
  }
}

}  // namespace

std::string_view ResponseBytes(const Http::Response& response) {
  const std::string_view none("", 0);
  const Http::Body* body = response.GetBody();
  if (body == nullptr || !body->IsBuffered()) return none;
  const uint8_t* data = body->Data(std::numeric_limits<uint32_t>::max());
  const uint32_t size = body->Size();
  if (data == nullptr || size == 0) return none;
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

Common::Error ReadJsonAnswer(const Http::Response& response, BodyInMessage bodyInMessage,
                             Json::Value& root) {
  // Parsed aside: a failed parse leaves a partial document behind.
  Json::Value parsed;
  const std::string_view bytes = ResponseBytes(response);
  if (ParseDocument(bytes, parsed)) {
    root = std::move(parsed);
    return Common::Error();
  }
  const std::string message = Common::FormatTemplate(
      std::string("Failed to parse response json: {0}"), BodyForMessage(bytes, bodyInMessage));
  return Common::MakeError(Sites::kResponseNotJson, ErrorCodes::kResponseNotJson, message.c_str());
}

std::string WriteStyledJson(const Json::Value& value) {
  Json::StyledWriter writer;
  return writer.write(value);
}

}  // namespace AccountServer
