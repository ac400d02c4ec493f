// Setting up the easy handle for one attempt. libcurl's own Accept and Expect
// headers are suppressed and its form Content-Type is left out unless the request
// has one, so that the server receives the request's headers and no others but
// Host and Content-Length.
#include "transfer_options.h"

#include <algorithm>

namespace Http {
namespace Library {
namespace {

// Prepares a libcurl easy handle for one attempt and clears it again afterwards. Apply resets the
// handle and sets the options in one chain that stops at the first refusal, whose option name
// Refused keeps for Failure(). The settings, plan, body and collector are held by reference, and
// libcurl reads the body in place, so they must outlive the transfer. POST, PUT and PATCH carry a
// body even when it is empty; HEAD never does.
bool NeedsBody(const RequestPlan& plan, const RequestBytes& body) {
  if (plan.code == Method::Head) return false;
  return body.size > 0 || plan.code == Method::Post || plan.code == Method::Put ||
         plan.code == Method::Patch;
}

}  // namespace

TransferOptions::TransferOptions(CURL* easy, const EffectiveSettings& settings,
                                 const RequestPlan& plan, const RequestBytes& body,
                                 ResponseCollector& collector)
    : easy_(easy),
      settings_(settings),
      plan_(plan),
      body_(body),
      collector_(collector),
      headers_(nullptr, &curl_slist_free_all) {}

// The reset runs before the members are destroyed, so the header list and error buffer still exist
// while the handle lets go of them.
TransferOptions::~TransferOptions() { curl_easy_reset(easy_); }

bool TransferOptions::Refused(CURLoption option) {
  const curl_easyoption* known = curl_easy_option_by_id(option);
  failure_ = known != nullptr ? known->name : "an option";
  return false;
}

bool TransferOptions::Set(CURLoption option, long value) {
  return curl_easy_setopt(easy_, option, value) == CURLE_OK || Refused(option);
}

// Not an overload of Set, because curl_off_t can be the same type as long. curl_easy_setopt is
// variadic, so the argument must already have the type the option expects.
bool TransferOptions::SetLarge(CURLoption option, curl_off_t value) {
  return curl_easy_setopt(easy_, option, value) == CURLE_OK || Refused(option);
}

bool TransferOptions::Set(CURLoption option, const void* value) {
  return curl_easy_setopt(easy_, option, value) == CURLE_OK || Refused(option);
}

bool TransferOptions::Set(CURLoption option, DataCallback callback) {
  return curl_easy_setopt(easy_, option, callback) == CURLE_OK || Refused(option);
}

bool TransferOptions::SetText(CURLoption option, const std::string& value) {
  // Skipping an empty text relies on the reset in Apply, which has put the option back to
  // libcurl's default.
  return value.empty() || Set(option, static_cast<const void*>(value.c_str()));
}

bool TransferOptions::Apply(long remainingMs) {
  curl_easy_reset(easy_);
  errorText_[0] = '\0';
  // libcurl treats 0 as "no time-out"; an exchange out of time gets the shortest.
  long totalMs = std::max(remainingMs, 1L);
  // Connecting may not outlast the exchange: a limit of 10 s with 3000 ms left gives 3000 ms.
  long connectMs = std::min(static_cast<long>(settings_.connectTimeoutSeconds) * 1000, totalMs);
  long version = plan_.version == Version::Http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1;
  return Set(CURLOPT_ERRORBUFFER, static_cast<const void*>(errorText_)) &&
         Set(CURLOPT_URL, static_cast<const void*>(plan_.url.c_str())) &&
         Set(CURLOPT_PROTOCOLS_STR, static_cast<const void*>("http,https")) &&
         Set(CURLOPT_NOSIGNAL, 1L) && Set(CURLOPT_HTTP_VERSION, version) &&
         Set(CURLOPT_CONNECTTIMEOUT_MS, connectMs) && Set(CURLOPT_TIMEOUT_MS, totalMs) &&
         // An empty proxy text means "no proxy" to libcurl, whatever the environment says.
         Set(CURLOPT_PROXY, static_cast<const void*>(settings_.proxy.c_str())) &&
         Set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) && ApplyMethodAndBody() && ApplyHeaders() &&
         ApplyTls() && ApplyCallbacks();
}

bool TransferOptions::ApplyMethodAndBody() {
  if (plan_.code == Method::Head) {
    if (!Set(CURLOPT_NOBODY, 1L)) return false;
  } else if (NeedsBody(plan_, body_)) {
    // A null pointer would make libcurl ask a read callback for the body, so an empty body needs a
    // real pointer. The explicit size lets the body hold NUL bytes.
    const void* data = body_.data != nullptr ? body_.data : "";
    if (!SetLarge(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size)) ||
        !Set(CURLOPT_POSTFIELDS, data)) {
      return false;
    }
  } else if (!Set(CURLOPT_HTTPGET, 1L)) {
    return false;
  }
  bool ownWord =
      plan_.code == Method::Get || plan_.code == Method::Head || plan_.code == Method::Post;
  // libcurl picks the word itself for GET, HEAD and POST. Body data turns the request into a POST,
  // so a GET with a body must name its word, as must PUT or DELETE.
  if (ownWord && !(plan_.code == Method::Get && NeedsBody(plan_, body_))) return true;
  return Set(CURLOPT_CUSTOMREQUEST, static_cast<const void*>(plan_.method.c_str()));
}

bool TransferOptions::ApplyHeaders() {
  std::vector<std::string> lines = plan_.headerLines;
  if (!plan_.hasAccept) lines.push_back("Accept:");
  if (!plan_.hasExpect) lines.push_back("Expect:");
  if (!plan_.hasContentType) lines.push_back("Content-Type:");
  for (const std::string& line : lines) {
    curl_slist* appended = curl_slist_append(headers_.get(), line.c_str());
    if (appended == nullptr) {
      failure_ = "CURLOPT_HTTPHEADER";
      return false;
    }
    // The append usually returns the same list head. Without the release, reset would free the
    // list that was just extended; after a failed append the old list stays owned.
    headers_.release();
    headers_.reset(appended);
  }
  if (!Set(CURLOPT_HTTPHEADER, static_cast<const void*>(headers_.get()))) return false;
  return plan_.hasUserAgent || SetText(CURLOPT_USERAGENT, settings_.userAgent);
}

bool TransferOptions::ApplyTls() {
  long verify = settings_.allowInsecureTls ? 0L : 1L;
  return Set(CURLOPT_SSL_VERIFYPEER, verify) &&
         Set(CURLOPT_SSL_VERIFYHOST, settings_.allowInsecureTls ? 0L : 2L) &&
         SetText(CURLOPT_CAINFO, settings_.caFile) &&
         SetText(CURLOPT_SSLCERT, settings_.clientCertFile) &&
         SetText(CURLOPT_SSLKEY, settings_.clientKeyFile);
}

bool TransferOptions::ApplyCallbacks() {
  // The size option below stops a response whose announced length is over the limit; the collector
  // counts the bytes that arrive, which also covers one without a length.
  return Set(CURLOPT_HEADERFUNCTION, &ResponseCollector::HeaderCallback) &&
         Set(CURLOPT_HEADERDATA, static_cast<const void*>(&collector_)) &&
         Set(CURLOPT_WRITEFUNCTION, &ResponseCollector::WriteCallback) &&
         Set(CURLOPT_WRITEDATA, static_cast<const void*>(&collector_)) &&
         SetLarge(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings_.bodyLimitBytes));
}

}  // namespace Library
}  // namespace Http
