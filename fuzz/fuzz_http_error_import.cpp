// Fuzzes the import of the HTTP library's serialized errors
// (http_objects/http_error_import.h). This target is the HTTP library here: its HTTP_SerializeError
// serves the fuzz input as the bytes of a handle.
// Properties: the handle is freed exactly once and read with at most two calls; a
// handle never imports as success; its chain is a prefix of the records the host
// decoder reads from the same bytes (or the one unreadable-error record); the chain
// exports to bytes that the host decoder reads completely, record for record, and
// that import and export again to the very same bytes; the chain renders.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "account_server/client.h"
#include "account_server/error.h"
#include "account_server/error_codes.h"
#include "account_server/error_decoder.h"
#include "api/exported_error.h"
#include "errors/render_error.h"
#include "fuzz_check.h"
#include "http/http_library.h"
#include "http_objects/http_error_import.h"

struct HTTP_Error {
  std::vector<uint8_t> bytes;
  mutable int serializeCalls = 0;
  int deleteCalls = 0;
};

HTTP_LIBRARY_API uint32_t HTTP_SerializeError(const HTTP_Error* error, void* destination,
                                              uint32_t size) {
  ++error->serializeCalls;
  const auto length = static_cast<uint32_t>(error->bytes.size());
  if (length > 0 && size > 0) {
    std::memcpy(destination, error->bytes.data(), std::min(size, length));
  }
  return length;
}

HTTP_LIBRARY_API void HTTP_DeleteError(HTTP_Error* error) { ++error->deleteCalls; }

namespace {

using Fuzz::Check;

size_t ChainLength(const Common::Error& error) {
  size_t length = 0;
  for (const Common::ErrorRecord* record = error.GetHead(); record != nullptr;
       record = record->next) {
    ++length;
  }
  return length;
}

// True when the chain's codes and sites are those of the first decoded records.
bool IsPrefixOf(const Common::Error& chain, const AccountServer::DecodedError& decoded) {
  size_t index = 0;
  for (const Common::ErrorRecord* record = chain.GetHead(); record != nullptr;
       record = record->next, ++index) {
    if (index >= decoded.records.size() || decoded.records[index].code != record->code ||
        decoded.records[index].site != record->site) {
      return false;
    }
  }
  return index > 0;
}

// Imports bytes through a handle of ours and checks how the handle was used.
Common::Error Import(std::vector<uint8_t> bytes) {
  HTTP_Error handle{std::move(bytes)};
  Common::Error error = AccountServer::ImportHttpError(&handle);
  Check(handle.deleteCalls == 1, "the handle is freed exactly once");
  Check(handle.serializeCalls == 1 || handle.serializeCalls == 2,
        "the bytes are read with one call, or two when they are long");
  return error;
}

std::vector<uint8_t> Export(const Common::Error& error) {
  std::unique_ptr<AccountServer_Error, decltype(&AccountServer_DeleteError)> handle(
      AccountServer::ToExportedError(error), &AccountServer_DeleteError);
  Check(handle != nullptr, "a failure exports as a handle");
  Check(handle->size > 0 && handle->data[0] == AccountServer::kErrorFormatVersion,
        "exported bytes start with the version");
  return std::vector<uint8_t>(handle->data, handle->data + handle->size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Common::Error imported = Import(std::vector<uint8_t>(data, data + size));
  Check(imported.IsFailure(), "an error handle never imports as success");
  Check(IsPrefixOf(imported, AccountServer::DecodeError(data, size)) ||
            (ChainLength(imported) == 1 &&
             imported.GetCode() == AccountServer::ErrorCodes::kUnreadableHttpError),
        "the chain is a prefix of the records in the bytes, or the unreadable-error record");

  const std::vector<uint8_t> exported = Export(imported);
  const AccountServer::DecodedError decoded =
      AccountServer::DecodeError(exported.data(), exported.size());
  Check(decoded.complete, "exported bytes decode completely");
  Check(decoded.records.size() == ChainLength(imported), "one exported entry per record");
  const Common::ErrorRecord* record = imported.GetHead();
  for (const AccountServer::ErrorRecordView& view : decoded.records) {
    Check(view.code == record->code && view.site == record->site,
          "each entry carries its record's code and site");
    record = record->next;
  }

  const Common::Error again = Import(exported);
  Check(ChainLength(again) == ChainLength(imported), "re-import keeps every record");
  Check(Export(again) == exported, "import and export are stable");

  Check(!Common::RenderErrorChain(imported).empty(), "the chain renders");
  return 0;
}
