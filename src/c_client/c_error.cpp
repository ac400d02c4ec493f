// Making asc_error handles from serialized bytes, from the library's handles, and the
// handle that stands for "no memory".
#include "c_error.h"

#include <new>
#include <utility>

#include "error_bytes.h"
#include "own_sites.h"
#include "shared/failure_summary.h"
#include "shared/printable_text.h"

namespace AscC {
namespace {

// The first HTTP status any record holds, as account-server-client reads it.
uint32_t FirstHttpStatus(const AccountServer::DecodedError& decoded) {
  for (const AccountServer::ErrorRecordView& record : decoded.records) {
    for (const char* name : {"HttpStatus", "status"}) {
      const AccountServer::ErrorParameter* status = record.Find(name);
      if (status != nullptr && status->type == AccountServer::kNumberParameter) {
        return static_cast<uint32_t>(status->number);
      }
    }
  }
  return 0;
}

// This interface's own refusals are invalid arguments; running out of memory and an
// exception inside it are not the caller's doing.
asc_error_kind OwnKind(const AccountServer::DecodedError& decoded) {
  if (decoded.records.empty()) return ASC_KIND_OTHER;
  const uint32_t head = decoded.records.front().code;
  return head == ASC_ERROR_OUT_OF_MEMORY || head == ASC_ERROR_INTERNAL ? ASC_KIND_OTHER
                                                                       : ASC_KIND_INVALID_ARGUMENT;
}

void Adopt(asc_error& error, const Failure::Summary& summary) {
  error.summary = summary.line;
  error.kind = static_cast<asc_error_kind>(summary.kind);
}

// Made at load time, while memory is there.
asc_error* const g_OutOfMemory =
    MakeError(OwnErrorBytes(Sites::kOutOfMemory, ASC_ERROR_OUT_OF_MEMORY, "Out of memory."))
        .release();

// Takes the library's handle (deleting it) into one of ours, summarized by summarize.
template <typename Summarize>
asc_error* Take(AccountServer_Error* handle, Summarize&& summarize) noexcept {
  if (handle == nullptr) return nullptr;
  asc_error* error = nullptr;
  try {
    const uint32_t size = AccountServer_SerializeError(handle, nullptr, 0);
    std::vector<uint8_t> bytes(size);
    AccountServer_SerializeError(handle, bytes.data(), size);
    std::unique_ptr<asc_error> made = MakeError(std::move(bytes));
    Adopt(*made, summarize(made->decoded));
    error = made.release();
  } catch (const std::bad_alloc&) {
    error = OutOfMemoryError();
  }
  AccountServer_DeleteError(handle);
  return error;
}

}  // namespace

std::unique_ptr<asc_error> MakeError(std::vector<uint8_t> bytes) {
  auto error = std::make_unique<asc_error>();
  error->decoded = AccountServer::DecodeError(bytes.data(), bytes.size());
  error->text = AccountServer::FormatDecodedError(error->decoded);
  error->httpStatus = FirstHttpStatus(error->decoded);
  if (!error->decoded.records.empty()) {
    error->summary = Text::PrintableText(error->decoded.records.front().message);
  }
  error->kind = OwnKind(error->decoded);
  error->bytes = std::move(bytes);
  return error;
}

std::unique_ptr<asc_error> MakeError(std::vector<uint8_t> bytes, const Failure::Subject& subject) {
  std::unique_ptr<asc_error> error = MakeError(std::move(bytes));
  Adopt(*error, Failure::Summarize(error->decoded, subject));
  return error;
}

asc_error* FromLibrary(AccountServer_Error* handle, const Failure::Subject& subject) noexcept {
  return Take(handle, [&](const AccountServer::DecodedError& decoded) {
    return Failure::Summarize(decoded, subject);
  });
}

asc_error* FromLifecycle(AccountServer_Error* handle, const char* step) noexcept {
  return Take(handle, [&](const AccountServer::DecodedError& decoded) {
    return Failure::SummarizeLifecycle(decoded, step);
  });
}

asc_error* OutOfMemoryError() noexcept { return g_OutOfMemory; }

}  // namespace AscC
