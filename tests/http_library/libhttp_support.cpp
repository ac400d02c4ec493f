// Helpers shared by libhttp's tests.
#include "libhttp_support.h"

#include <cstring>
#include <new>

namespace HttpTest {
namespace {

// Gives the tests error records of their own, sends requests through a session and reads back
// errors, bodies and serialized handles. MakeTestError builds a record whose operations table
// leads to the small functions here, so library code can clone, query and destroy it. Send puts a
// recorder on the stack and copies its count and error into the Outcome once the session returns.
// DecodeHandle walks the serialized bytes with a Reader and turns them into one SerializedRecord
// after another.
void DestroyTestRecord(Common::ErrorRecord* record) {
  delete[] reinterpret_cast<unsigned char*>(record);
}
// Copies the record's bytes as they are and returns null when memory runs out. The block is an
// unsigned char array because DestroyTestRecord frees it as one.
Common::ErrorRecord* CloneTestRecord(const Common::ErrorRecord* record) {
  auto* block = new (std::nothrow) unsigned char[record->size];
  if (block == nullptr) return nullptr;
  std::memcpy(block, record, record->size);
  auto* copy = reinterpret_cast<Common::ErrorRecord*>(block);
  // The copy starts with a single owner and outside any chain, whatever the source's count and
  // link were.
  copy->refs = 1;
  copy->next = nullptr;
  return copy;
}
void NoMessage(std::u16string& out, const Common::ErrorRecord*) { out.clear(); }
uint64_t NoNumber(const Common::ErrorRecord*, const char*) { return 0; }
// "$module" is the one parameter these records have; null tells the caller that a name is unknown.
const char* ModuleText(const Common::ErrorRecord*, const char* name) {
  return std::strcmp(name, "$module") == 0 ? "tests" : nullptr;
}
const char16_t* NoWide(const Common::ErrorRecord*, const char*) { return nullptr; }
const char* ModuleName(const Common::ErrorRecord*) { return "$module"; }

const Common::ErrorRecordOps kTestOps = {DestroyTestRecord, CloneTestRecord, NoMessage, NoNumber,
                                         ModuleText,        NoWide,          ModuleName};

// A forward cursor over the bytes. It keeps a reference, so the vector must outlive it.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool AtEnd() const { return at_ >= bytes_.size(); }
  // Lowest byte first: 01 00 10 03 read with size 4 gives 0x03100001.
  uint64_t Integer(int size) {
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) value |= static_cast<uint64_t>(Next()) << (8 * i);
    return value;
  }
  // Takes the bytes up to a zero byte and consumes that too. Cut-off data also ends the loop,
  // since Next() then returns 0.
  std::string Text() {
    std::string text;
    while (uint8_t byte = Next()) text.push_back(static_cast<char>(byte));
    return text;
  }
  uint8_t Next() {
    if (at_ >= bytes_.size()) {
      ADD_FAILURE() << "serialized error cut off at byte " << at_;
      return 0;
    }
    return bytes_[at_++];
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
};

// Reads a 4-byte code, an 8-byte site and the message, then parameters as name, type byte and
// value. An empty name ends the record.
SerializedRecord ReadRecord(Reader& reader) {
  SerializedRecord record;
  record.code = static_cast<uint32_t>(reader.Integer(4));
  record.site = reader.Integer(8);
  record.message = reader.Text();
  for (std::string name = reader.Text(); !name.empty(); name = reader.Text()) {
    record.order.push_back(name);
    uint8_t type = reader.Next();
    if (type == 'N') {
      record.numbers[name] = reader.Integer(8);
    } else if (type == 'A' || type == 'W') {
      record.texts[name] = reader.Text();
    } else {
      ADD_FAILURE() << "unknown parameter type " << int(type);
      // Without a known type the length of the value is unknown, so reading cannot go on. The
      // recorded failure also stops the loop in DecodeHandle.
      break;
    }
  }
  return record;
}

}  // namespace

void CompletionRecorder::OnComplete(const Common::Error& error) {
  // The lock keeps count and error consistent if the completion arrives on another thread than the
  // reader's.
  std::lock_guard<std::mutex> lock(mutex_);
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
  return SessionPtr(HTTP_Client_CreateSession(&settings), &HTTP_Client_DeleteSession);
}

Outcome Send(Http::Client::Session& session, std::unique_ptr<TestRequest> request) {
  std::unique_ptr<Http::Request> held = std::move(request);
  // The recorder dies with this function, so the handler must not be called after Send has
  // returned.
  CompletionRecorder recorder;
  Outcome outcome;
  session.Send(held, outcome.response, recorder);
  outcome.completions = recorder.Count();
  outcome.error = recorder.Error();
  return outcome;
}

std::string BodyText(const Http::Response& response) {
  Http::Body* body = response.GetBody();
  if (body == nullptr || body->Size() == 0) return std::string();
  return std::string(reinterpret_cast<const char*>(body->Data(UINT32_MAX)), body->Size());
}

// Looks at the head record only, not at those chained behind it. The two markers keep success
// apart from a missing parameter.
std::string TextParameter(const Common::Error& error, const char* name) {
  const Common::ErrorRecord* head = error.GetHead();
  if (head == nullptr) return "<success>";
  const char* text = head->ops->text(head, name);
  return text == nullptr ? "<none>" : text;
}

// Success gives 0 as well, so a 0 alone does not prove that a record held the parameter.
uint64_t NumberParameter(const Common::Error& error, const char* name) {
  const Common::ErrorRecord* head = error.GetHead();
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
  // Allocated as bytes to match the delete[] in DestroyTestRecord, then constructed in place.
  auto* block = new unsigned char[sizeof(Common::ErrorRecord)];
  auto* record = new (block) Common::ErrorRecord{
      0, code, nullptr, &kTestOps, 0, nullptr, nullptr, 0, sizeof(Common::ErrorRecord)};
  return Common::Error(record);
}

std::vector<SerializedRecord> DecodeHandle(const HTTP_Error* handle) {
  std::vector<SerializedRecord> records;
  // The call without a buffer returns the length needed; the second call fills a buffer of just
  // that size and must report the same length.
  uint32_t length = HTTP_SerializeError(handle, nullptr, 0);
  std::vector<uint8_t> bytes(length);
  EXPECT_EQ(HTTP_SerializeError(handle, bytes.data(), length), length);
  Reader reader(bytes);
  EXPECT_EQ(reader.Next(), 0x01) << "format version";
  while (!reader.AtEnd() && !::testing::Test::HasFailure()) records.push_back(ReadRecord(reader));
  return records;
}

void LibHttpTest::StartClient(const Http::Client::Settings& settings, bool run) {
  HTTP_Client_Initialize(&settings);
  // With run false the client stays initialized but not running, for tests of that state.
  if (!run) return;
  HTTP_Error* error = HTTP_Client_Run();
  ASSERT_EQ(error, nullptr) << "HTTP_Client_Run failed";
}

// GoogleTest calls this after each test, even one that failed or never started the client.
void LibHttpTest::TearDown() { HTTP_Client_Uninitialize(); }

}  // namespace HttpTest
