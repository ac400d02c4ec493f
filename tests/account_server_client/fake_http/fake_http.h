// A scriptable stand-in for libhttp in tests. It defines every HTTP_* function of
// http/http_library.h, records each call and each request sent, and completes
// requests as the test scripts them. All state is guarded by one mutex; Reset()
// between tests.
#ifndef TESTS_ACCOUNT_SERVER_CLIENT_FAKE_HTTP_FAKE_HTTP_H
#define TESTS_ACCOUNT_SERVER_CLIENT_FAKE_HTTP_FAKE_HTTP_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "account_server/error.h"
#include "account_server/http_settings.h"
#include "http/http_library.h"

namespace FakeHttp {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One record of a failure chain built with the fake's own record kind.
struct FailureRecord {
  uint32_t code = 0;
  uint64_t site = 0;
  std::string message;  // narrow text, returned as UTF-16 by the kind's message operation
};

// A chain of records of the fake's kind, head first (empty list: success).
Common::Error MakeFailure(const std::vector<FailureRecord>& records);

// How the fake ends a request that Send accepted.
struct Reply {
  enum class Kind {
    kResponse,           // fill the response holder, complete with success
    kFailure,            // complete with the failure chain, no response
    kSuccessNoResponse,  // complete with success, response holder left empty
    kThrowError,         // Send throws the failure chain as a Common::Error
    kThrowRuntimeError,  // Send throws std::runtime_error(what)
  };
  enum class Completion {
    kInline,  // the handler is called inside Send
    kLater,   // the handler is called from another thread (it may still run before
              // Send has returned)
  };

  Kind kind = Kind::kResponse;
  Completion completion = Completion::kInline;
  uint16_t status = 200;
  std::string reason;
  Http::Version version = Http::Version::Http11;
  std::string body;
  HeaderList headers;
  std::vector<FailureRecord> failure;  // kFailure and kThrowError
  std::string what;                    // kThrowRuntimeError
  // Whether Send takes the request out of its holder (it is then destroyed before
  // the handler is called); otherwise the request stays in the caller's holder.
  bool takeRequest = false;

  static Reply Response(uint16_t status, std::string body, HeaderList headers = {});
  static Reply Failure(std::vector<FailureRecord> chain);
  static Reply SuccessWithoutResponse();
  static Reply ThrowError(std::vector<FailureRecord> chain);
  static Reply ThrowRuntimeError(std::string what);
  // Completes from another thread instead of inside Send.
  Reply& Later() {
    completion = Completion::kLater;
    return *this;
  }
  Reply& TakeRequest() {
    takeRequest = true;
    return *this;
  }
};

// Queues a reply for the next request sent (any session). A request sent with an
// empty queue is answered 200 with an empty body, inline.
void PushReply(Reply reply);
// Joins every completion thread started for Completion::kLater replies.
void WaitForCompletions();

// A request as the fake saw it through the request's interfaces.
struct SentRequest {
  Http::Client::Session* session = nullptr;
  Http::Method method = Http::Method::Get;
  Http::Version version = Http::Version::Http11;
  int64_t id = 0;
  // scheme "://" [user [":" password] "@"] host [":" port] path ["?" query] ["#" fragment]
  std::string url;
  HeaderList headers;            // in Visit order
  std::string body;              // read through the body's AsyncWrite into a fake output stream
  bool bodyWriteFailed = false;  // AsyncWrite completed with a failure
};

struct SessionRecord {
  Http::Client::Session* session = nullptr;
  Http::Client::SessionSettings settings;
  int deleteCount = 0;
};

// What the fake saw since the last Reset().
struct Calls {
  std::vector<Http::Client::Settings> initialize;  // settings of each HTTP_Client_Initialize
  int uninitialize = 0;
  int run = 0;
  int stop = 0;
  std::vector<SessionRecord> sessions;  // in creation order
  int deleteUnknownSession = 0;         // HTTP_Client_DeleteSession with a foreign pointer
  int serializeError = 0;
  int deleteError = 0;
  std::vector<SentRequest> requests;
};

Calls GetCalls();

// Clears every record and script. Call with no request in flight.
void Reset();

// The next HTTP_Client_Run / HTTP_Client_Stop calls return handles whose serialized
// bytes are these, in order; with nothing queued they return null.
void PushRunError(std::vector<uint8_t> bytes);
void PushStopError(std::vector<uint8_t> bytes);

// Scripted faults of the client functions (until Reset()).
void SetInitializeThrows(bool throws);     // HTTP_Client_Initialize throws std::runtime_error
void SetCreateSessionThrows(bool throws);  // HTTP_Client_CreateSession throws std::runtime_error

// Called with the function name at the start of every HTTP_* call, outside the
// fake's lock; survives Reset(). For observers that must outlive the fake itself,
// e.g. a test that unloads a shared library holding it. Null removes it.
using CallObserver = void (*)(const char* function);
void SetCallObserver(CallObserver observer);

}  // namespace FakeHttp

#endif  // TESTS_ACCOUNT_SERVER_CLIENT_FAKE_HTTP_FAKE_HTTP_H
