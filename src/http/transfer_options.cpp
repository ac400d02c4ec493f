// Setting up the context's template handle for one attempt (the attempt runs on a
// copy of it). libcurl's own Accept header is suppressed, and for a request with a
// body its Expect header and its form Content-Type unless the request has one, so
// that the server receives the request's headers and no others but Host and
// Content-Length. The template is reset only when the session's settings differ
// from those it holds (or an option was refused), so that most attempts set only
// the request's own options.
#include "transfer_options.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "connection_defaults.h"
#include "wire_trace.h"

namespace Http {
namespace Library {
namespace {

bool NeedsBody(const RequestPlan& plan, const RequestBytes& body) {
  if (plan.code == Method::Head) return false;
  return body.size > 0 || plan.code == Method::Post || plan.code == Method::Put ||
         plan.code == Method::Patch;
}

}  // namespace

TransferOptions::TransferOptions(CURL* easy, HandleState& state, const EffectiveSettings& settings,
                                 const RequestPlan& plan, const RequestBytes& body,
                                 ResponseCollector& collector, SendOnceGuard& guard)
    : easy_(easy),
      state_(state),
      settings_(settings),
      plan_(plan),
      body_(body),
      collector_(collector),
      guard_(guard) {}

bool TransferOptions::Refused(CURLoption option) {
  const curl_easyoption* known = curl_easy_option_by_id(option);
  failure_ = known != nullptr ? known->name : "an option";
  // What the handle holds is no longer known: the next attempt starts afresh.
  state_.configured = false;
  return false;
}

bool TransferOptions::SetText(CURLoption option, const std::string& value) {
  return value.empty() || Set(option, static_cast<const void*>(value.c_str()));
}

bool TransferOptions::Apply(long remainingMs) {
  state_.errorText[0] = '\0';
  if (!state_.configured || state_.fixed != settings_.fixed) {
    if (!ApplyFixed()) return false;
  }
  // libcurl treats 0 as "no time-out"; an exchange out of time gets the shortest.
  long totalMs = std::max(remainingMs, 1L);
  long connectMs = std::min(static_cast<long>(settings_.connectTimeoutSeconds) * 1000, totalMs);
  long version = plan_.version == Version::Http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1;
  const void* collector = &collector_;
  const void* guard = &guard_;
  return Set(CURLOPT_URL, static_cast<const void*>(plan_.url.c_str())) &&
         SetChanged(CURLOPT_HTTP_VERSION, version, state_.httpVersion) &&
         SetChanged(CURLOPT_CONNECTTIMEOUT_MS, connectMs, state_.connectTimeoutMs) &&
         Set(CURLOPT_TIMEOUT_MS, totalMs) && ApplyMethodAndBody() && ApplyHeaders() &&
         ApplyUserAgent() && SetChanged(CURLOPT_HEADERDATA, collector, state_.headerData) &&
         SetChanged(CURLOPT_WRITEDATA, collector, state_.writeData) &&
         SetChanged(CURLOPT_PREREQDATA, guard, state_.prereqData);
}

// Back to libcurl's defaults, then everything that does not depend on the request.
bool TransferOptions::ApplyFixed() {
  curl_easy_reset(easy_);
  state_.configured = false;
  state_.headersSet = false;
  state_.userAgent.clear();
  state_.customMethod.clear();
  state_.httpVersion = -1;
  state_.connectTimeoutMs = -1;
  state_.headerData = nullptr;
  state_.writeData = nullptr;
  state_.prereqData = nullptr;
  bool applied = Set(CURLOPT_ERRORBUFFER, static_cast<void*>(state_.errorText)) &&
                 Set(CURLOPT_PROTOCOLS_STR, static_cast<const void*>("http,https")) &&
                 Set(CURLOPT_NOSIGNAL, 1L) &&
                 // An empty proxy text means "no proxy" to libcurl, whatever the environment says.
                 Set(CURLOPT_PROXY, static_cast<const void*>(settings_.fixed.proxy.c_str())) &&
                 Set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) &&
                 // The path goes out as written: libcurl 8.x would otherwise drop
                 // percent-encoded dot segments, and an id "%2E%2E" would name the parent.
                 Set(CURLOPT_PATH_AS_IS, 1L) && ApplyConnectionDefences() && ApplyTls() &&
                 ApplyCallbacks() && ApplyWireTrace();
  if (!applied) return false;
  state_.fixed = settings_.fixed;
  state_.configured = true;
  return true;
}

// How long connections and resolved names are reused (see ConnectionDefaults);
// keepalive and the user time-out are the socket callbacks' (ConnectionSockets).
// libcurl counts whole seconds and retires a connection only above the value, so
// it is given one second less: a limit of 45 s ends the reuse at 45 s, not 46 s.
// The happy eyeballs delay stays libcurl's (200 ms). A look-up still running when
// the connect time-out ends is left to finish on its own thread, which then frees
// itself: libcurl would otherwise hold the call until the system's resolver gives
// up (5 s per attempt in glibc), beyond the connect time-out.
bool TransferOptions::ApplyConnectionDefences() {
  namespace Defaults = ConnectionDefaults;
  const long lifetime = std::max(state_.connectionLifetimeSeconds - 1, 1L);
  return Set(CURLOPT_MAXAGE_CONN, Defaults::kIdleLimitSeconds - 1) &&
         Set(CURLOPT_MAXLIFETIME_CONN, lifetime) &&
         Set(CURLOPT_DNS_CACHE_TIMEOUT, Defaults::kDnsCacheSeconds) && Set(CURLOPT_QUICK_EXIT, 1L);
}

// Each branch sets the method completely, whatever the previous exchange left.
bool TransferOptions::ApplyMethodAndBody() {
  if (plan_.code == Method::Head) {
    if (!Set(CURLOPT_NOBODY, 1L)) return false;
  } else if (NeedsBody(plan_, body_)) {
    const void* data = body_.data != nullptr ? body_.data : "";
    // NOBODY off first: a HEAD before would otherwise stay a HEAD.
    if (!Set(CURLOPT_NOBODY, 0L) ||
        !Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size)) ||
        !Set(CURLOPT_POSTFIELDS, data)) {
      return false;
    }
  } else if (!Set(CURLOPT_HTTPGET, 1L)) {
    return false;
  }
  bool ownWord =
      plan_.code == Method::Get || plan_.code == Method::Head || plan_.code == Method::Post;
  if (ownWord && !(plan_.code == Method::Get && NeedsBody(plan_, body_))) {
    return ApplyCustomMethod(std::string());
  }
  return ApplyCustomMethod(plan_.method);
}

bool TransferOptions::ApplyCustomMethod(const std::string& word) {
  if (state_.customMethod == word) return true;
  const void* value = word.empty() ? nullptr : static_cast<const void*>(word.c_str());
  if (!Set(CURLOPT_CUSTOMREQUEST, value)) return false;
  state_.customMethod = word;
  return true;
}

// The info queries send the same headers every time: the list is built again only
// when they change.
bool TransferOptions::ApplyHeaders() {
  const bool forBody = NeedsBody(plan_, body_);
  if (state_.headersSet && state_.headersForBody == forBody &&
      state_.headerLines == plan_.headerLines) {
    return true;
  }
  state_.headersSet = false;
  if (!BuildHeaderList(forBody)) return false;
  if (!Set(CURLOPT_HTTPHEADER, static_cast<const void*>(state_.headers.get()))) return false;
  state_.headerLines = plan_.headerLines;
  state_.headersForBody = forBody;
  state_.headersSet = true;
  return true;
}

bool TransferOptions::BuildHeaderList(bool forBody) {
  HandleState::HeaderList list(nullptr, &curl_slist_free_all);
  auto append = [&list](const char* line) {
    curl_slist* appended = curl_slist_append(list.get(), line);
    if (appended == nullptr) return false;
    list.release();
    list.reset(appended);
    return true;
  };
  bool built = true;
  const std::string& lines = plan_.headerLines;
  for (size_t at = 0; built && at < lines.size(); at += std::strlen(lines.c_str() + at) + 1) {
    built = append(lines.c_str() + at);
  }
  if (!plan_.hasAccept) built = built && append("Accept:");
  // libcurl adds Expect and Content-Type only to a request that sends a body, so
  // only such a request needs them held back; every entry costs libcurl a
  // comparison for each header it looks for.
  if (forBody && !plan_.hasExpect) built = built && append("Expect:");
  if (forBody && !plan_.hasContentType) built = built && append("Content-Type:");
  if (!built) {
    failure_ = "CURLOPT_HTTPHEADER";
    return false;
  }
  // The handle must not point at the old list once it is freed.
  if (!Set(CURLOPT_HTTPHEADER, static_cast<const void*>(nullptr))) return false;
  state_.headers = std::move(list);
  return true;
}

bool TransferOptions::ApplyUserAgent() {
  static const std::string kNone;
  const std::string& wanted = plan_.hasUserAgent ? kNone : settings_.userAgent;
  if (state_.userAgent == wanted) return true;
  const void* value = wanted.empty() ? nullptr : static_cast<const void*>(wanted.c_str());
  if (!Set(CURLOPT_USERAGENT, value)) return false;
  state_.userAgent = wanted;
  return true;
}

// An https proxy is trusted as the origin is, by the same CA file and the same
// allowance. The client certificate stays the origin's: a proxy is another party.
bool TransferOptions::ApplyTls() {
  long verify = settings_.fixed.allowInsecureTls ? 0L : 1L;
  long verifyHost = settings_.fixed.allowInsecureTls ? 0L : 2L;
  return Set(CURLOPT_SSL_VERIFYPEER, verify) && Set(CURLOPT_SSL_VERIFYHOST, verifyHost) &&
         Set(CURLOPT_PROXY_SSL_VERIFYPEER, verify) &&
         Set(CURLOPT_PROXY_SSL_VERIFYHOST, verifyHost) &&
         SetText(CURLOPT_CAINFO, settings_.fixed.caFile) &&
         SetText(CURLOPT_PROXY_CAINFO, settings_.fixed.caFile) &&
         SetText(CURLOPT_SSLCERT, settings_.fixed.clientCertFile) &&
         SetText(CURLOPT_SSLKEY, settings_.fixed.clientKeyFile) && ApplyKeyPassword();
}

// The settings carry no pass phrase: an empty one makes an encrypted key fail at
// once, where OpenSSL would ask on the process's terminal and wait. Only a client
// certificate or key can be encrypted; without one the texts would only be
// copied into every attempt's handle for nothing.
bool TransferOptions::ApplyKeyPassword() {
  if (settings_.fixed.clientCertFile.empty() && settings_.fixed.clientKeyFile.empty()) return true;
  return Set(CURLOPT_KEYPASSWD, static_cast<const void*>("")) &&
         Set(CURLOPT_PROXY_KEYPASSWD, static_cast<const void*>(""));
}

bool TransferOptions::ApplyCallbacks() {
  void* sockets = static_cast<void*>(&state_.sockets);
  return Set(CURLOPT_OPENSOCKETFUNCTION, &ConnectionSockets::Open) &&
         Set(CURLOPT_OPENSOCKETDATA, sockets) &&
         Set(CURLOPT_CLOSESOCKETFUNCTION, &ConnectionSockets::Close) &&
         Set(CURLOPT_CLOSESOCKETDATA, sockets) &&
         Set(CURLOPT_HEADERFUNCTION, &ResponseCollector::HeaderCallback) &&
         Set(CURLOPT_WRITEFUNCTION, &ResponseCollector::WriteCallback) &&
         // Every request, whatever its method: libhttp cannot know which may be
         // repeated, and the caller re-tries by its own rules.
         Set(CURLOPT_PREREQFUNCTION, &SendOnceGuard::BeforeSend) &&
         Set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings_.fixed.bodyLimitBytes)) &&
         ApplyTlsAlertWatch();
}

// Only here, with the options a context keeps: an exchange without the trace
// does no work for it.
bool TransferOptions::ApplyWireTrace() {
  if (!WireTrace::IsOn()) return true;
  return Set(CURLOPT_DEBUGFUNCTION, &WireTrace::OnDebug) && Set(CURLOPT_VERBOSE, 1L);
}

bool TransferOptions::ApplyTlsAlertWatch() {
  if (!TlsAlertWatch::Available()) return true;
  return Set(CURLOPT_SSL_CTX_FUNCTION, &TlsAlertWatch::OnNewTlsContext) &&
         Set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(&state_.tlsAlerts));
}

}  // namespace Library
}  // namespace Http
