// The scriptable fake libhttp: state, scripts and the HTTP_* functions.
#include "fake_http.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "fake_objects.h"

namespace FakeHttp {
namespace {

// The mutex guards all the other fields. Threads in completions must be joined before the state is
// destroyed at exit, since destroying a joinable std::thread ends the process.
struct State {
  std::mutex mutex;
  Calls calls;
  std::deque<Reply> replies;
  std::deque<std::vector<uint8_t>> runErrors;
  std::deque<std::vector<uint8_t>> stopErrors;
  std::vector<std::thread> completions;
  bool initializeThrows = false;
  bool createSessionThrows = false;
};

// Built on first use, so it is ready even for a call made during static initialization.
State& GetState() {
  static State state;
  return state;
}

std::atomic<CallObserver> g_Observer{nullptr};

void Observe(const char* function) {
  // Loaded once, so the null check and the call use the same pointer even if another thread clears
  // the observer in between.
  const CallObserver observer = g_Observer.load();
  if (observer != nullptr) observer(function);
}

}  // namespace

// The reply completes inline unless the caller adds Later().
Reply Reply::Response(uint16_t status, std::string body, HeaderList headers) {
  Reply reply;
  reply.kind = Kind::kResponse;
  reply.status = status;
  reply.body = std::move(body);
  reply.headers = std::move(headers);
  return reply;
}

Reply Reply::Failure(std::vector<FailureRecord> chain) {
  Reply reply;
  reply.kind = Kind::kFailure;
  reply.failure = std::move(chain);
  return reply;
}

Reply Reply::SuccessWithoutResponse() {
  Reply reply;
  reply.kind = Kind::kSuccessNoResponse;
  return reply;
}

Reply Reply::ThrowError(std::vector<FailureRecord> chain) {
  Reply reply;
  reply.kind = Kind::kThrowError;
  reply.failure = std::move(chain);
  return reply;
}

Reply Reply::ThrowRuntimeError(std::string what) {
  Reply reply;
  reply.kind = Kind::kThrowRuntimeError;
  reply.what = std::move(what);
  return reply;
}

void PushReply(Reply reply) {
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.replies.push_back(std::move(reply));
}

// The threads are swapped out under the lock but joined without it: a handler still running may
// call into the fake, which needs the same mutex, and joining with it held would deadlock. Threads
// added during the joins are left for the next call. Must not be called from a completion thread,
// which could then join itself.
void WaitForCompletions() {
  State& state = GetState();
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    threads.swap(state.completions);
  }
  for (std::thread& thread : threads) thread.join();
}

// Returns a copy taken under the lock, so a test can read it while requests are still running.
// Session pointers in it may already be deleted.
Calls GetCalls() {
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.calls;
}

void Reset() {
  // Comes before the lock because it takes the same non-recursive mutex, and before the clearing
  // so that handlers still running don't leave records in the fresh state.
  WaitForCompletions();
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Drops the session records without deleting the sessions. One deleted after this point matches
  // no record and only counts in deleteUnknownSession, so delete sessions before resetting.
  state.calls = Calls();
  state.replies.clear();
  state.runErrors.clear();
  state.stopErrors.clear();
  state.initializeThrows = false;
  state.createSessionThrows = false;
}

void PushRunError(std::vector<uint8_t> bytes) {
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.runErrors.push_back(std::move(bytes));
}

void PushStopError(std::vector<uint8_t> bytes) {
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.stopErrors.push_back(std::move(bytes));
}

void SetInitializeThrows(bool throws) {
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.initializeThrows = throws;
}

void SetCreateSessionThrows(bool throws) {
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.createSessionThrows = throws;
}

// A call that has already loaded the old observer may still invoke it after this returns.
void SetCallObserver(CallObserver observer) { g_Observer.store(observer); }

namespace Detail {

// Recording and taking the reply happen under one lock, so the nth recorded request gets the nth
// reply even when threads send at once. With a single 404 queued, the first request gets 404 and
// the second the default 200. Requests whose reply makes Send throw are recorded too.
Reply RecordRequest(SentRequest sent) {
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.calls.requests.push_back(std::move(sent));
  if (state.replies.empty()) return Reply::Response(200, std::string());
  Reply reply = std::move(state.replies.front());
  state.replies.pop_front();
  return reply;
}

void AddCompletionThread(std::thread thread) {
  State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.completions.push_back(std::move(thread));
}

}  // namespace Detail

namespace {

// The caller must hold the mutex, as the queue is part of the shared state. The returned handle
// belongs to the code that called the HTTP_* function, which releases it with HTTP_DeleteError.
HTTP_Error* NextError(std::deque<std::vector<uint8_t>>& queue) {
  if (queue.empty()) return nullptr;
  HTTP_Error* error = Detail::MakeErrorHandle(std::move(queue.front()));
  queue.pop_front();
  return error;
}

}  // namespace
}  // namespace FakeHttp

using FakeHttp::GetState;
using FakeHttp::Observe;

HTTP_LIBRARY_API void HTTP_Client_Initialize(const Http::Client::Settings* settings) {
  // Runs before the mutex is taken, so an observer may itself use functions such as GetCalls
  // without deadlocking.
  Observe("HTTP_Client_Initialize");
  FakeHttp::State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Recorded before the scripted throw, so failed calls show up as well. Null settings are
  // recorded as default ones.
  state.calls.initialize.push_back(settings != nullptr ? *settings : Http::Client::Settings());
  if (state.initializeThrows) throw std::runtime_error("fake HTTP_Client_Initialize failed");
}

HTTP_LIBRARY_API void HTTP_Client_Uninitialize() {
  Observe("HTTP_Client_Uninitialize");
  FakeHttp::State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  ++state.calls.uninitialize;
}

HTTP_LIBRARY_API HTTP_Error* HTTP_Client_Run() {
  Observe("HTTP_Client_Run");
  FakeHttp::State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  ++state.calls.run;
  return FakeHttp::NextError(state.runErrors);
}

HTTP_LIBRARY_API HTTP_Error* HTTP_Client_Stop() {
  Observe("HTTP_Client_Stop");
  FakeHttp::State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  ++state.calls.stop;
  return FakeHttp::NextError(state.stopErrors);
}

HTTP_LIBRARY_API Http::Client::Session* HTTP_Client_CreateSession(
    const Http::Client::SessionSettings* settings) {
  Observe("HTTP_Client_CreateSession");
  FakeHttp::State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Thrown before anything is made, so a scripted failure leaves neither a session nor a record.
  if (state.createSessionThrows) throw std::runtime_error("fake HTTP_Client_CreateSession failed");
  // The session stays owned here until it is recorded, so that running out of
  // memory while recording it loses nothing.
  std::unique_ptr<Http::Client::Session> session = FakeHttp::Detail::MakeSession();
  FakeHttp::SessionRecord record;
  record.session = session.get();
  if (settings != nullptr) record.settings = *settings;
  state.calls.sessions.push_back(record);
  return session.release();
}

// The record stays after deletion, its pointer used only for comparison. If a new session reuses
// the address of a deleted one, the newest record still has a count of 0 and the session is
// deleted; the older record would already say 1. The session's destructor runs with the mutex
// held, so it must not call back into the fake.
HTTP_LIBRARY_API void HTTP_Client_DeleteSession(Http::Client::Session* session) {
  Observe("HTTP_Client_DeleteSession");
  FakeHttp::State& state = GetState();
  std::lock_guard<std::mutex> lock(state.mutex);
  // The newest record first: a deleted session's address may be reused.
  for (auto it = state.calls.sessions.rbegin(); it != state.calls.sessions.rend(); ++it) {
    FakeHttp::SessionRecord& record = *it;
    if (record.session == session) {
      // Deleted once only, so that a second call shows in the count instead of
      // crashing the test.
      if (record.deleteCount++ == 0) delete session;
      return;
    }
  }
  // Reached for null, for foreign pointers and for sessions whose records Reset() has dropped;
  // nothing is deleted.
  ++state.calls.deleteUnknownSession;
}

HTTP_LIBRARY_API uint32_t HTTP_SerializeError(const HTTP_Error* error, void* destination,
                                              uint32_t size) {
  Observe("HTTP_SerializeError");
  {
    // The lock covers only the counter and ends with this block; the handle itself is not part of
    // the shared state.
    FakeHttp::State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    ++state.calls.serializeError;
  }
  return FakeHttp::Detail::SerializeErrorHandle(error, destination, size);
}

HTTP_LIBRARY_API void HTTP_DeleteError(HTTP_Error* error) {
  Observe("HTTP_DeleteError");
  {
    FakeHttp::State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Counts calls, not handles, so a call with null counts too.
    ++state.calls.deleteError;
  }
  FakeHttp::Detail::DeleteErrorHandle(error);
}
