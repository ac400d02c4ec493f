// Type-checked member reads of JSON answers.
#include "rest/json_answer.h"

#include <json/json.h>

#include <string>

#include "account_server/error_codes.h"
#include "errors/make_error.h"

namespace AccountServer {

// Checks a value's type before each jsoncpp call that depends on it, so a mismatch becomes a false
// return, which callers can turn into UnexpectedAnswer or skip.
bool ReadMemberText(const Json::Value& object, const char* name, std::string& text) {
  if (!object.isObject()) return false;
  // Indexing a const value inserts nothing and yields null for an absent name, so missing and null
  // share one branch.
  const Json::Value& member = object[name];
  if (member.isNull()) {
    text.clear();
  } else if (member.isString() || member.isBool()) {
    text = member.asString();
  } else {
    return false;
  }
  return true;
}

bool ReadMemberString(const Json::Value& object, const char* name, std::string& text) {
  if (!object.isObject()) return false;
  const Json::Value& member = object[name];
  if (!member.isString()) return false;
  text = member.asCString();
  return true;
}

Common::Error UnexpectedAnswer(const Common::LineTag& tag) {
  return Common::MakeError(tag, ErrorCodes::kNotFoundOrUnexpected);
}

}  // namespace AccountServer
