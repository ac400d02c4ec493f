// libhttp's error codes, family 0x0310xxxx. Every code libhttp raises is listed
// here with when it is raised; docs/http-library.md repeats the list for hosts.
#ifndef HTTP_ERROR_CODES_H
#define HTTP_ERROR_CODES_H

#include <cstdint>

namespace Http {
namespace Library {
namespace Code {

// HTTP_Client_Run or HTTP_Client_Stop without HTTP_Client_Initialize, or a request
// sent through a session while no client exists.
constexpr uint32_t kNotInitialized = 0x03100001;
// HTTP_Client_Run while the client is already running.
constexpr uint32_t kAlreadyRunning = 0x03100002;
// HTTP_Client_Stop while the client is not running, or a request sent before
// HTTP_Client_Run or after HTTP_Client_Stop (nothing is sent).
constexpr uint32_t kNotRunning = 0x03100003;
// A request in progress when the client was stopped or uninitialized.
constexpr uint32_t kStopped = 0x03100004;
// A header name or value, or the User-Agent setting, holds CR, LF or NUL (nothing
// is sent).
constexpr uint32_t kInvalidHeader = 0x03100005;
// The URL has no host, holds user information (a user name or password, or an
// '@' in the host), has a host with characters no host name has, or libcurl
// cannot use it (nothing is sent; the record's url omits any user information).
constexpr uint32_t kInvalidUrl = 0x03100006;
// The method code is not one libhttp can send (nothing is sent).
constexpr uint32_t kUnsupportedMethod = 0x03100007;
// The request body could not be read; the body's own failure is the cause.
constexpr uint32_t kBodyUnreadable = 0x03100008;
// The response body is larger than the configured limit.
constexpr uint32_t kResponseTooLarge = 0x03100009;
// The connect time-out or the whole-exchange time-out expired, or the kernel ended
// the connection by its own time-out (the user time-out of a reused connection,
// keepalive, retransmissions), unless a request sent once got no answer on it
// (kNotResent).
constexpr uint32_t kTimedOut = 0x0310000A;
// The host or proxy could not be resolved or connected to.
constexpr uint32_t kConnectFailed = 0x0310000B;
// The TLS handshake failed, the peer was not trusted, or a TLS file was unusable.
constexpr uint32_t kTlsFailed = 0x0310000C;
// Any other failure of the exchange (connection closed early, bad response, ...).
constexpr uint32_t kTransferFailed = 0x0310000D;
// libhttp could not set up the transfer (libcurl refused, or an internal fault).
constexpr uint32_t kSetupFailed = 0x0310000E;
// A kept-alive connection closed, was reset or timed out after a request that is
// not GET or HEAD was sent, before any answer: the request may have reached the
// server, so it is not sent again.
constexpr uint32_t kNotResent = 0x0310000F;
// The answer's framing is malformed or ambiguous: Content-Length values that
// differ (two lines, or a list), or a first header line folded onto the status line.
constexpr uint32_t kMalformedAnswer = 0x03100010;
// A text setting is unusable: the proxy URL holds CR, LF or NUL, or the CA,
// certificate or key file path holds NUL (nothing is sent; the value is not quoted).
constexpr uint32_t kInvalidSetting = 0x03100011;
// No memory for an error record: the static record of this code stands in.
constexpr uint32_t kOutOfMemory = 0x0310FFF2;

}  // namespace Code
}  // namespace Library
}  // namespace Http

#endif  // HTTP_ERROR_CODES_H
