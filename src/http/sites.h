// The sites libhttp raises errors at, one constant each. These are values of the
// serialized error format, not lines of this repository: never renumber them, and
// moving or editing a source file changes none of them.
#ifndef HTTP_SITES_H
#define HTTP_SITES_H

#include "shared/site_tag.h"

namespace Http {
namespace Library {
namespace Sites {

// The families: the file a record names, the high half of its site codes and the
// base its low halves count from.
constexpr Common::SiteFamily kRequestBodyStream{0x0310B0D7, 0x00010000,
                                                "platform/http/request_body_stream.cpp"};
// Bases lie 0x00010000 apart, which leaves each family its own range of low halves. Counting
// kInvalidHeader's 154 from this base gives 0x0002009A, well short of 0x00030000, where the next
// family starts.
constexpr Common::SiteFamily kRequestPlan{0x03109A11, 0x00020000, "platform/http/request_plan.cpp"};
constexpr Common::SiteFamily kHttpClient{0x0310C11E, 0x00030000, "platform/http/http_client.cpp"};
constexpr Common::SiteFamily kExchange{0x0310E8C4, 0x00040000, "platform/http/exchange.cpp"};
constexpr Common::SiteFamily kCurlSession{0x03105E55, 0x00050000, "platform/http/curl_session.cpp"};
constexpr Common::SiteFamily kCInterface{0x0310CAF1, 0x00060000, "platform/http/c_interface.cpp"};
// A further family needs a base and a high half that none of these uses, or its codes would
// collide with existing ones.
constexpr Common::SiteFamily kSettingsCheck{0x03105C4E, 0x00070000,
                                            "platform/http/settings_check.cpp"};

// request_body_stream
constexpr Common::LineTag kBodyStopped =
    Common::SiteTag(kRequestBodyStream, "ReadRequestBody", 111);
constexpr Common::LineTag kBodyTimedOut =
    Common::SiteTag(kRequestBodyStream, "ReadRequestBody", 112);
constexpr Common::LineTag kBodyUnreadable =
    Common::SiteTag(kRequestBodyStream, "ReadRequestBody", 117);

// request_plan
constexpr Common::LineTag kHostNotAHostName = Common::SiteTag(kRequestPlan, "CheckAuthority", 85);
// CheckAuthority tests for user information before it scans the host's characters, so a URL with
// both problems is reported here. The record's URL drops everything up to the host's last '@': a
// host of "a@b@c" is shown as "c".
constexpr Common::LineTag kUserInformation = Common::SiteTag(kRequestPlan, "CheckAuthority", 94);
// MakeRequestPlan raises this before it looks at the URL, so the record carries only a message.
constexpr Common::LineTag kUnsupportedMethod =
    Common::SiteTag(kRequestPlan, "MakeRequestPlan", 131);
// Shares Code::kInvalidUrl with the two CheckAuthority sites, so the tag tells the three apart. An
// empty host gets this far because the character scan finds nothing in it to refuse.
constexpr Common::LineTag kNoHost = Common::SiteTag(kRequestPlan, "MakeRequestPlan", 144);
// Raised once for the whole header section, after all headers were visited, so the record does not
// say which one was bad. Code has a constant of the same name, so the qualifier matters.
constexpr Common::LineTag kInvalidHeader = Common::SiteTag(kRequestPlan, "MakeRequestPlan", 154);

// http_client
constexpr Common::LineTag kAlreadyRunning = Common::SiteTag(kHttpClient, "Run", 34);
constexpr Common::LineTag kStopNotRunning = Common::SiteTag(kHttpClient, "Stop", 43);

// exchange
constexpr Common::LineTag kTransferNotRun = Common::SiteTag(kExchange, "AttemptFailure", 192);
constexpr Common::LineTag kTlsAlert = Common::SiteTag(kExchange, "AttemptFailure", 193);
constexpr Common::LineTag kNotResent = Common::SiteTag(kExchange, "AttemptFailure", 195);
constexpr Common::LineTag kResponseTooLarge = Common::SiteTag(kExchange, "AttemptFailure", 199);
constexpr Common::LineTag kConflictingFraming = Common::SiteTag(kExchange, "AttemptFailure", 203);
constexpr Common::LineTag kBadStatusLine = Common::SiteTag(kExchange, "AttemptFailure", 205);
constexpr Common::LineTag kAnswerNotHttp = Common::SiteTag(kExchange, "AttemptFailure", 206);
constexpr Common::LineTag kFoldedFirstHeaderLine =
    Common::SiteTag(kExchange, "AttemptFailure", 207);
constexpr Common::LineTag kOutOfMemoryReceiving = Common::SiteTag(kExchange, "AttemptFailure", 211);
constexpr Common::LineTag kConnectionTimedOut = Common::SiteTag(kExchange, "AttemptFailure", 212);
constexpr Common::LineTag kTransferFailed = Common::SiteTag(kExchange, "AttemptFailure", 214);
constexpr Common::LineTag kOptionRefused = Common::SiteTag(kExchange, "OptionRefused", 222);
constexpr Common::LineTag kStoppedInProgress = Common::SiteTag(kExchange, "StoppedFailure", 229);
constexpr Common::LineTag kNoTransferCopy = Common::SiteTag(kExchange, "Run", 255);

// curl_session
constexpr Common::LineTag kNoTransferContext = Common::SiteTag(kCurlSession, "RunExchange", 39);
constexpr Common::LineTag kConnectionsNotRenewed = Common::SiteTag(kCurlSession, "RunExchange", 44);
constexpr Common::LineTag kFaultThrownError = Common::SiteTag(kCurlSession, "FaultFailure", 55);
// The number is all that separates this from the other two FaultFailure sites, 55 and 61.
constexpr Common::LineTag kFaultStdException = Common::SiteTag(kCurlSession, "FaultFailure", 58);
constexpr Common::LineTag kFaultUnknownException =
    Common::SiteTag(kCurlSession, "FaultFailure", 61);
constexpr Common::LineTag kSendNotInitialized = Common::SiteTag(kCurlSession, "Send", 103);
constexpr Common::LineTag kSendNotRunning = Common::SiteTag(kCurlSession, "Send", 110);
constexpr Common::LineTag kSendNoRequest = Common::SiteTag(kCurlSession, "Send", 120);

// c_interface
constexpr Common::LineTag kRunNotInitialized = Common::SiteTag(kCInterface, "HTTP_Client_Run", 42);
constexpr Common::LineTag kStopNotInitialized =
    Common::SiteTag(kCInterface, "HTTP_Client_Stop", 47);

// settings_check
constexpr Common::LineTag kUserAgentLineBreak =
    Common::SiteTag(kSettingsCheck, "CheckSettings", 32);
// CheckSettings stops at the first refused setting and tests User-Agent first, so a bad User-Agent
// hides a bad proxy.
constexpr Common::LineTag kProxyLineBreak = Common::SiteTag(kSettingsCheck, "CheckSettings", 37);
// This and the two file settings below are refused for a NUL only; a line break in a path passes.
constexpr Common::LineTag kCaFileNul = Common::SiteTag(kSettingsCheck, "CheckSettings", 41);
constexpr Common::LineTag kCertFileNul = Common::SiteTag(kSettingsCheck, "CheckSettings", 45);
// Last in the check order, so it is reported only when the other four settings passed.
constexpr Common::LineTag kKeyFileNul = Common::SiteTag(kSettingsCheck, "CheckSettings", 49);

}  // namespace Sites
}  // namespace Library
}  // namespace Http

#endif  // HTTP_SITES_H
