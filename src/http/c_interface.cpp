// libhttp's exported C functions. Error handles own the serialized bytes of the
// error they stand for and nothing else.
#include <vector>

#include "curl_session.h"
#include "error_codes.h"
#include "error_serializer.h"
#include "http/http_library.h"
#include "http_client.h"
#include "shared/serialized_copy.h"
#include "sites.h"
#include "transport_error.h"

// Holds a serialized snapshot, so a handle stays readable after the error it was made from is
// gone. The host owns each handle until it passes it to HTTP_DeleteError.
struct HTTP_Error {
  std::vector<uint8_t> bytes;
};

namespace {

HTTP_Error* ToHandle(const Common::Error& error) {
  // Success is a null handle, so hosts need only test the pointer and have nothing to free.
  if (!error.IsFailure()) return nullptr;
  return new HTTP_Error{Http::Library::SerializeError(error)};
}

Common::Error NotInitialized(const Common::LineTag& tag) {
  return Http::Library::MakeError(tag, Http::Library::Code::kNotInitialized,
                                  "The HTTP client is not initialized.");
}

}  // namespace

HTTP_LIBRARY_API void HTTP_Client_Initialize(const Http::Client::Settings* settings) {
  // Null settings stand for a default-constructed record.
  Http::Library::InitializeClient(settings != nullptr ? *settings : Http::Client::Settings());
}

HTTP_LIBRARY_API void HTTP_Client_Uninitialize() { Http::Library::UninitializeClient(); }

HTTP_LIBRARY_API HTTP_Error* HTTP_Client_Run() {
  // The local shared pointer keeps the client alive until Run returns, even if the library lets go
  // of it meanwhile.
  auto client = Http::Library::CurrentClient();
  return ToHandle(client ? client->Run()
                         : NotInitialized(Http::Library::Sites::kRunNotInitialized));
}

HTTP_LIBRARY_API HTTP_Error* HTTP_Client_Stop() {
  auto client = Http::Library::CurrentClient();
  return ToHandle(client ? client->Stop()
                         : NotInitialized(Http::Library::Sites::kStopNotInitialized));
}

// The address of a NUL-terminated text travels as an integer. Returns 0 once the proxy is passed
// on and -1 when there is no client.
HTTP_LIBRARY_API intptr_t HTTP_Client_SetProxy(intptr_t proxyUrl) {
  auto client = Http::Library::CurrentClient();
  if (!client) return -1;
  const char* url = reinterpret_cast<const char*>(proxyUrl);
  // A null address becomes the empty text, because SetProxy is not to be handed a null pointer.
  client->SetProxy(url != nullptr ? url : "");
  return 0;
}

HTTP_LIBRARY_API Http::Client::Session* HTTP_Client_CreateSession(
    const Http::Client::SessionSettings* settings) {
  // No client is needed yet: CurlSession looks up the current one at each Send. The caller owns
  // the session and ends it with HTTP_Client_DeleteSession.
  return new Http::Library::CurlSession(settings != nullptr ? *settings
                                                            : Http::Client::SessionSettings());
}

HTTP_LIBRARY_API void HTTP_Client_DeleteSession(Http::Client::Session* session) { delete session; }

HTTP_LIBRARY_API uint32_t HTTP_SerializeError(const HTTP_Error* error, void* destination,
                                              uint32_t size) {
  // Null is what success looks like, so it yields zero bytes.
  if (error == nullptr) return 0;
  return ErrorFormat::CopySerialized(error->bytes.data(),
                                     static_cast<uint32_t>(error->bytes.size()), destination, size);
}

// Deleting null does nothing, so the result of a successful call may be passed too.
HTTP_LIBRARY_API void HTTP_DeleteError(HTTP_Error* error) { delete error; }
