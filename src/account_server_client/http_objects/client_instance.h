// The HTTP client and its request sessions as objects. The one implementation of
// each (InstanceStub, RequestSessionStub) forwards to libhttp's C functions.
#ifndef ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_CLIENT_INSTANCE_H
#define ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_CLIENT_INSTANCE_H

#include <memory>

#include "account_server/error.h"
#include "account_server/http_settings.h"
#include "account_server/non_copyable.h"
#include "http/async.h"
#include "http/http_library.h"
#include "http/request.h"

namespace AccountServer {

class RequestSession : private Common::NonCopyable {
 public:
  // Takes the request out of its holder (the holder is empty afterwards, whatever
  // happens); the outcome reaches handler later, the response through response.
  virtual std::shared_ptr<Http::Async::Job> Send(std::unique_ptr<Http::Request>& request,
                                                 std::unique_ptr<Http::Response>& response,
                                                 Http::Async::ActionHandler& handler) = 0;
};

class Instance : private Common::NonCopyable {
 public:
  virtual Common::Error Run() = 0;
  virtual Common::Error Stop() = 0;
  virtual std::unique_ptr<RequestSession> CreateSession(
      const Http::Client::SessionSettings& settings) = 0;
};

// Allocates an InstanceStub, then calls HTTP_Client_Initialize with settings and
// returns the stub. If HTTP_Client_Initialize throws, the stub's storage is freed
// without running its destructor (so HTTP_Client_Uninitialize is not called) and the
// exception propagates. The stub's destructor calls HTTP_Client_Uninitialize.
std::unique_ptr<Instance> CreateInitializedInstance(const Http::Client::Settings& settings);

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_CLIENT_INSTANCE_H
