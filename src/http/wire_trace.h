// The wire trace: libcurl's verbose lines of every exchange on standard error, as
// `curl -v` shows them ("* " info, "> " request head, "< " answer head), for people
// finding out why an exchange failed. It is switched on by ASC_HTTP_TRACE=1 in the
// environment when the client is initialized, and then set once per transfer
// context with the other fixed options; switched off it costs an exchange nothing.
// Bodies and TLS data are never written (the token form holds the client secret,
// answers hold tokens), nor the values of Authorization, Proxy-Authorization,
// Cookie and Set-Cookie.
#ifndef HTTP_WIRE_TRACE_H
#define HTTP_WIRE_TRACE_H

#include <curl/curl.h>

#include <cstddef>
#include <string>
#include <vector>

namespace Http {
namespace Library {
namespace WireTrace {

constexpr const char* kVariable = "ASC_HTTP_TRACE";

// Reads kVariable: "1" switches the trace on, anything else (unset included) off.
// Contexts made from then on follow it.
void ReadSwitch();
bool IsOn();

// The lines of one piece of libcurl's verbose output, each prefixed as curl does,
// without its line end, secrets replaced and control characters shown as \xNN.
// Nothing for body and TLS data.
std::vector<std::string> FormatLines(curl_infotype type, const char* data, size_t size);

// CURLOPT_DEBUGFUNCTION: writes each line to standard error in one write, so that
// the lines of concurrent transfers never mix within a line.
int OnDebug(CURL* easy, curl_infotype type, char* data, size_t size, void* unused);

}  // namespace WireTrace
}  // namespace Library
}  // namespace Http

#endif  // HTTP_WIRE_TRACE_H
