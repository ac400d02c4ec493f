// The HTTP library's interface (libhttp), included by both sides: the account
// server client library that calls it and libhttp that implements it.
//
// Completion contract: every request that a session's Send accepts is completed
// exactly once through its handler, on any thread, possibly before Send returns.
// The response holder is filled before the handler is called.
#ifndef HTTP_HTTP_HTTP_LIBRARY_H
#define HTTP_HTTP_HTTP_LIBRARY_H

#include <cstdint>
#include <memory>
#include <string>

#include "account_server/error.h"
#include "account_server/http_settings.h"
#include "account_server/non_copyable.h"
#include "async.h"
#include "async_output_stream.h"
#include "body.h"
#include "headers.h"
#include "request.h"

#define HTTP_LIBRARY_API extern "C" __attribute__((visibility("default")))

namespace Http {

// A response, made and filled by the HTTP library and owned by the receiver of the
// response holder. Slot order: destructor, status code third, body seventh.
class Response : private Common::NonCopyable {
 public:
  virtual uint16_t GetStatusCode() const = 0;
  virtual Version GetVersion() const = 0;
  virtual std::string GetReason() const = 0;
  virtual const Headers& GetHeaders() const = 0;
  // Never null for a response of libhttp.
  virtual Body* GetBody() const = 0;
};

namespace Client {

// The HTTP library's session object; its send operation is the third slot.
class Session : private Common::NonCopyable {
 public:
  // May take the request out of its holder; fills response before completing
  // handler. Returns the exchange's job.
  virtual std::shared_ptr<Async::Job> Send(std::unique_ptr<Request>& request,
                                           std::unique_ptr<Response>& response,
                                           Async::ActionHandler& handler) = 0;
};

}  // namespace Client
}  // namespace Http

// An opaque error handle of the HTTP library.
struct HTTP_Error;

HTTP_LIBRARY_API void HTTP_Client_Initialize(const Http::Client::Settings* settings);
HTTP_LIBRARY_API void HTTP_Client_Uninitialize();
// Null for success, else a handle to pass to HTTP_SerializeError and HTTP_DeleteError.
HTTP_LIBRARY_API HTTP_Error* HTTP_Client_Run();
HTTP_LIBRARY_API HTTP_Error* HTTP_Client_Stop();
// proxyUrl is a const char* (NUL-terminated proxy URL; null or empty: no proxy)
// passed as a pointer-sized value. Returns 0 when applied, -1 without a client.
HTTP_LIBRARY_API intptr_t HTTP_Client_SetProxy(intptr_t proxyUrl);
HTTP_LIBRARY_API Http::Client::Session* HTTP_Client_CreateSession(
    const Http::Client::SessionSettings* settings);
HTTP_LIBRARY_API void HTTP_Client_DeleteSession(Http::Client::Session* session);
// Copies min(size, length) bytes of the serialized error and returns its full length.
HTTP_LIBRARY_API uint32_t HTTP_SerializeError(const HTTP_Error* error, void* destination,
                                              uint32_t size);
HTTP_LIBRARY_API void HTTP_DeleteError(HTTP_Error* error);

#endif  // HTTP_HTTP_HTTP_LIBRARY_H
