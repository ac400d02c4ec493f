// The client instance and request session stubs, which forward to libhttp's C
// functions, and the creation of the initialized instance.
#include "http_objects/client_instance.h"

#include <new>
#include <utility>

#include "http_objects/http_error_import.h"

namespace AccountServer {
namespace {

// Storage for a T, freed without running T's destructor unless released; lets a
// stub whose C call throws vanish without its destructor's C call.
template <typename T>
class PendingStorage {
 public:
  PendingStorage() : storage_(::operator new(sizeof(T))) {}
  ~PendingStorage() { ::operator delete(storage_); }
  PendingStorage(const PendingStorage&) = delete;
  PendingStorage& operator=(const PendingStorage&) = delete;

  template <typename... Args>
  std::unique_ptr<T> Construct(Args&&... args) {
    T* object = new (storage_) T(std::forward<Args>(args)...);
    storage_ = nullptr;
    return std::unique_ptr<T>(object);
  }

 private:
  void* storage_;
};

class RequestSessionStub : public RequestSession {
 public:
  explicit RequestSessionStub(Http::Client::Session* session) : session_(session) {}
  ~RequestSessionStub() override { HTTP_Client_DeleteSession(session_); }

  std::shared_ptr<Http::Async::Job> Send(std::unique_ptr<Http::Request>& request,
                                         std::unique_ptr<Http::Response>& response,
                                         Http::Async::ActionHandler& handler) override {
    // The caller's holder is empty from here on; whatever libhttp leaves in the
    // local one is destroyed on the way out, also when Send throws.
    std::unique_ptr<Http::Request> local = std::move(request);
    return session_->Send(local, response, handler);
  }

 private:
  Http::Client::Session* const session_;
};

class InstanceStub : public Instance {
 public:
  ~InstanceStub() override { HTTP_Client_Uninitialize(); }

  Common::Error Run() override { return ImportHttpError(HTTP_Client_Run()); }
  Common::Error Stop() override { return ImportHttpError(HTTP_Client_Stop()); }

  std::unique_ptr<RequestSession> CreateSession(
      const Http::Client::SessionSettings& settings) override {
    PendingStorage<RequestSessionStub> storage;
    Http::Client::Session* session = HTTP_Client_CreateSession(&settings);
    return storage.Construct(session);
  }
};

}  // namespace

std::unique_ptr<Instance> CreateInitializedInstance(const Http::Client::Settings& settings) {
  PendingStorage<InstanceStub> storage;
  HTTP_Client_Initialize(&settings);
  return storage.Construct();
}

}  // namespace AccountServer
