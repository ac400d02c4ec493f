// Reading members of a parsed JSON answer without ever letting jsoncpp throw or
// assert: every reader reports a value of the wrong type instead.
#ifndef ACCOUNT_SERVER_CLIENT_REST_JSON_ANSWER_H
#define ACCOUNT_SERVER_CLIENT_REST_JSON_ANSWER_H

#include <json/json.h>

#include <string>

#include "account_server/error.h"

namespace AccountServer {

// Member name of object read as text: a missing or null member is empty, a string
// gives its bytes, a boolean "true" or "false". False, with text untouched, when
// object is not an object or the member holds a number, an array or an object.
bool ReadMemberText(const Json::Value& object, const char* name, std::string& text);

// Member name of object that must be a JSON string: its contents up to the first
// zero byte. False, with text untouched, for anything else.
bool ReadMemberString(const Json::Value& object, const char* name, std::string& text);

// The failure for an answer that is not as expected, raised at tag: a plain record
// with code 0x00040011.
Common::Error UnexpectedAnswer(const Common::LineTag& tag);

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_REST_JSON_ANSWER_H
