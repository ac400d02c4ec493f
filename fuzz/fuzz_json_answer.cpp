// Fuzzes the JSON glue of the REST client with the input as a response body:
// the answer reader, the type-checked member reads, the error-reason lookup and the
// response text. Properties: the reader gives a value or its own failure, untouched;
// member reads give jsoncpp's text for strings, booleans and null and refuse every
// other type without touching the output; nothing else throws; the response text
// quotes a start of the body within the bound.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "account_server/error.h"
#include "account_server/error_codes.h"
#include "fuzz_check.h"
#include "memory_response.h"
#include "rest/answer_quote.h"
#include "rest/json_answer.h"
#include "rest/json_glue.h"
#include "rest/request_execution.h"

namespace {

using Fuzz::Check;

const char kUntouched[] = "untouched";

void CheckMemberReads(const Json::Value& object, const char* name) {
  const bool isObject = object.isObject();
  const Json::Value* member = isObject ? object.find(name, name + std::strlen(name)) : nullptr;

  std::string text = kUntouched;
  const bool readable = AccountServer::ReadMemberText(object, name, text);
  if (!isObject) {
    Check(!readable && text == kUntouched, "a member of a non-object is refused");
  } else if (member == nullptr || member->isNull()) {
    Check(readable && text.empty(), "a missing or null member reads as empty text");
  } else if (member->isString() || member->isBool()) {
    Check(readable && text == member->asString(), "a string or boolean reads as its text");
  } else {
    Check(!readable && text == kUntouched, "a number, array or object member is refused");
  }

  text = kUntouched;
  const bool isString = AccountServer::ReadMemberString(object, name, text);
  if (isObject && member != nullptr && member->isString()) {
    Check(isString && text == std::string(member->asCString()), "a string member reads");
  } else {
    Check(!isString && text == kUntouched, "only a string member reads as a string");
  }
}

void CheckAnswer(const Json::Value& root) {
  static const char* const kNames[] = {"error",         "reason",      "code",         "name",
                                       "parent_id",     "type",        "tenant_id",    "data",
                                       "agent_type",    "hostname",    "capabilities", "url",
                                       "client_secret", "access_token"};
  for (const char* name : kNames) CheckMemberReads(root, name);
  if (root.isObject()) {
    for (const std::string& name : root.getMemberNames()) CheckMemberReads(root, name.c_str());
    static const char kData[] = "data";
    const Json::Value* data = root.find(kData, kData + sizeof kData - 1);
    if (data != nullptr) {
      CheckMemberReads(*data, "agent_type");
      CheckMemberReads(*data, "hostname");
    }
  }
}

// The status, then the body whole when it is short and holds no NUL, else a start of
// it within the bound followed by the count of bytes left out.
void CheckResponseText(const std::string& body, const std::string& text) {
  if (body.empty()) return Check(text == "409", "an empty body adds nothing to the status");
  const bool whole =
      body.size() <= AccountServer::kQuotedAnswerBytes && body.find('\0') == std::string::npos;
  if (whole) return Check(text == "409\n" + body, "a short answer is quoted whole");
  const size_t note = text.rfind(" ... (");
  const std::string shown = std::to_string(body.size() - (note - 4));
  Check(text.compare(0, 4, "409\n") == 0 && note != std::string::npos &&
            note - 4 <= AccountServer::kQuotedAnswerBytes &&
            body.compare(0, note - 4, text, 4, note - 4) == 0 &&
            text.compare(note, std::string::npos, " ... (" + shown + " more bytes not shown)") == 0,
        "a long answer is quoted as a start of it within the bound, with the count left out");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  const Fuzz::MemoryResponse response(409, body);

  Json::Value root(kUntouched);
  const Common::Error error =
      AccountServer::ReadJsonAnswer(response, AccountServer::BodyInMessage::kQuote, root);
  const bool parsed = !error.IsFailure();
  if (parsed) {
    CheckAnswer(root);
  } else {
    Check(error.GetCode() == AccountServer::ErrorCodes::kResponseNotJson,
          "a parse failure has its own code");
    Check(root == Json::Value(kUntouched), "a parse failure leaves the value untouched");
  }

  const std::string reason = AccountServer::GetErrorReason(&response);
  if (!parsed) Check(reason.empty(), "a body that is not JSON has no reason");

  CheckResponseText(body, AccountServer::FormatResponse(response));
  return 0;
}
