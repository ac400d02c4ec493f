// Helpers shared by libhttp's tests.
#include "libhttp_support.h"

#include <cstring>
#include <new>

#include "shared/record_block.h"

namespace HttpTest {
namespace {

// Matches the new unsigned char[] in MakeTestError; kTestOps hands this function to the records
// made there.
void DestroyTestRecord(Common::ErrorRecord* record) { RecordBlock::Destroy(record, nullptr); }
void NoMessage(std::u16string& out, const Common::ErrorRecord*) { out.clear(); }
uint64_t NoNumber(const Common::ErrorRecord*, const char*) { return 0; }
const char* ModuleText(const Common::ErrorRecord*, const char* name) {
  return std::strcmp(name, "$module") == 0 ? "tests" : nullptr;
}
const char16_t* NoWide(const Common::ErrorRecord*, const char*) { return nullptr; }
const char* ModuleName(const Common::ErrorRecord*) { return "$module"; }

// The entries are matched to the table's fields by position, so their order must follow the
// declaration of ErrorRecordOps.
const Common::ErrorRecordOps kTestOps = {
    DestroyTestRecord, RecordBlock::Clone, NoMessage, NoNumber, ModuleText, NoWide, ModuleName};

}  // namespace

void CompletionRecorder::OnComplete(const Common::Error& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A counter rather than a flag: a second completion makes it 2 and fails the tests that expect
  // exactly 1.
  ++count_;
  error_ = error;
}

int CompletionRecorder::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return count_;
}

Common::Error CompletionRecorder::Error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

SessionPtr CreateSession(const Http::Client::SessionSettings& settings) {
  // The library's own delete function is the deleter, so a session is released by the side that
  // created it.
  return SessionPtr(HTTP_Client_CreateSession(&settings), &HTTP_Client_DeleteSession);
}

Outcome Send(Http::Client::Session& session, std::unique_ptr<TestRequest> request) {
  // The base-class pointer lives in this frame, so whatever Send leaves in it is freed on return.
  std::unique_ptr<Http::Request> held = std::move(request);
  CompletionRecorder recorder;
  Outcome outcome;
  session.Send(held, outcome.response, recorder);
  // Read as soon as Send returns: a request that has not completed by then shows as 0. The
  // recorder is local, so a completion must not arrive after this function has ended.
  outcome.completions = recorder.Count();
  outcome.error = recorder.Error();
  return outcome;
}

std::string BodyText(const Http::Response& response) {
  Http::Body* body = response.GetBody();
  // Data gives null for an empty body (see EmptyResponseBodyHasNoData), so the size is checked
  // before a string is built from the pointer.
  if (body == nullptr || body->Size() == 0) return std::string();
  return std::string(reinterpret_cast<const char*>(body->Data(UINT32_MAX)), body->Size());
}

std::string TextParameter(const Common::Error& error, const char* name) {
  const Common::ErrorRecord* head = error.GetHead();
  if (head == nullptr) return "<success>";
  const char* text = head->ops->text(head, name);
  return text == nullptr ? "<none>" : text;
}

uint64_t NumberParameter(const Common::Error& error, const char* name) {
  const Common::ErrorRecord* head = error.GetHead();
  // Success also reads as 0, so a test that expects 0 here must check the error code as well.
  return head == nullptr ? 0 : head->ops->number(head, name);
}

std::string Message(const Common::Error& error) {
  const Common::ErrorRecord* head = error.GetHead();
  if (head == nullptr) return std::string();
  std::u16string message;
  head->ops->message(message, head);
  return std::string(message.begin(), message.end());  // the tests' messages are ASCII
}

Common::Error MakeTestError(uint32_t code) {
  // The record is built in place at the start of a byte block, and its last field carries the size
  // of that block.
  auto* block = new unsigned char[sizeof(Common::ErrorRecord)];
  auto* record = new (block) Common::ErrorRecord{
      0, code, nullptr, &kTestOps, 0, nullptr, nullptr, 0, sizeof(Common::ErrorRecord)};
  return Common::Error(record);
}

std::vector<DecodedRecord> DecodeHandle(const HTTP_Error* handle) {
  // With no destination the call only reports the length needed; the second call fills the buffer
  // and must report the same length.
  uint32_t length = HTTP_SerializeError(handle, nullptr, 0);
  std::vector<uint8_t> bytes(length);
  EXPECT_EQ(HTTP_SerializeError(handle, bytes.data(), length), length);
  return TestSupport::DecodeChain(bytes.data(), bytes.size());
}

void LibHttpTest::StartClient(const Http::Client::Settings& settings, bool run) {
  HTTP_Client_Initialize(&settings);
  if (!run) return;
  HTTP_Error* error = HTTP_Client_Run();
  // A failed ASSERT leaves only this function; the calling test goes on.
  ASSERT_EQ(error, nullptr) << "HTTP_Client_Run failed";
}

// Runs even when an ASSERT ended the test early. Some tests have already uninitialized the client,
// so the call must also be harmless without one.
void LibHttpTest::TearDown() { HTTP_Client_Uninitialize(); }

}  // namespace HttpTest
