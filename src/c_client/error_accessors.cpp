// Reading an asc_error: the head, each record, the bytes, the text; and freeing it.
#include <algorithm>
#include <cstring>

#include "account_server/c_client.h"
#include "c_error.h"

namespace {

using AccountServer::ErrorRecordView;

// A null handle and an index past the end give the same null, which each accessor turns into 0 or
// an empty text. With two records, index 2 is already outside. The pointer leads into the handle's
// own vector and is good only as long as the handle lives.
const ErrorRecordView* RecordAt(const asc_error* error, size_t index) {
  if (error == nullptr || index >= error->decoded.records.size()) return nullptr;
  return &error->decoded.records[index];
}

}  // namespace

ASC_C_API uint32_t asc_error_code(const asc_error* error) {
  return asc_error_record_code(error, 0);
}

ASC_C_API const char* asc_error_message(const asc_error* error) {
  return error == nullptr ? "" : error->summary.c_str();
}

// The value was found when the handle was made. 0 stands for a null handle as well as for a chain
// in which no record holds a numeric status.
ASC_C_API uint32_t asc_error_http_status(const asc_error* error) {
  return error == nullptr ? 0 : error->httpStatus;
}

ASC_C_API size_t asc_error_record_count(const asc_error* error) {
  return error == nullptr ? 0 : error->decoded.records.size();
}

ASC_C_API uint32_t asc_error_record_code(const asc_error* error, size_t index) {
  const ErrorRecordView* record = RecordAt(error, index);
  return record == nullptr ? 0 : record->code;
}

// Never null. The text belongs to the record, so a caller who needs it after asc_error_free must
// copy it first.
ASC_C_API const char* asc_error_record_message(const asc_error* error, size_t index) {
  const ErrorRecordView* record = RecordAt(error, index);
  return record == nullptr ? "" : record->message.c_str();
}

ASC_C_API uint64_t asc_error_record_site(const asc_error* error, size_t index) {
  const ErrorRecordView* record = RecordAt(error, index);
  return record == nullptr ? 0 : record->site;
}

namespace {

// The origin's texts are read from the record's parameters, which outlive the call.
const char* OriginText(const asc_error* error, size_t index, const char* name) {
  const ErrorRecordView* record = RecordAt(error, index);
  if (record == nullptr) return "";
  const AccountServer::ErrorParameter* parameter = record->Find(name);
  // A number parameter carries its value in number, not in text, so it counts as absent here;
  // narrow and wide texts are both accepted.
  return parameter != nullptr && parameter->type != AccountServer::kNumberParameter
             ? parameter->text.c_str()
             : "";
}

}  // namespace

ASC_C_API const char* asc_error_record_file(const asc_error* error, size_t index) {
  return OriginText(error, index, "$file");
}

ASC_C_API const char* asc_error_record_function(const asc_error* error, size_t index) {
  return OriginText(error, index, "$func");
}

ASC_C_API uint32_t asc_error_record_line(const asc_error* error, size_t index) {
  const ErrorRecordView* record = RecordAt(error, index);
  return record == nullptr ? 0 : static_cast<uint32_t>(record->Line());
}

// Returns the full size whatever was copied, so a caller can ask with a null destination first and
// then pass a buffer. For 120 bytes and a capacity of 50, 50 bytes are copied and 120 is returned;
// a result above capacity means the copy was cut short.
ASC_C_API size_t asc_error_serialize(const asc_error* error, void* destination, size_t capacity) {
  if (error == nullptr) return 0;
  const size_t size = error->bytes.size();
  if (destination != nullptr)
    std::memcpy(destination, error->bytes.data(), std::min(size, capacity));
  return size;
}

ASC_C_API const char* asc_error_text(const asc_error* error) {
  return error == nullptr ? "" : error->text.c_str();
}

ASC_C_API void asc_error_free(asc_error* error) {
  // Every out-of-memory failure hands out this same handle, so deleting it would leave the other
  // holders and later failures with a dangling pointer. Null needs no check, as delete ignores it.
  if (error == AscC::OutOfMemoryError()) return;
  delete error;
}
