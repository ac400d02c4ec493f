// The import of libhttp's error handles (from HTTP_Client_Run and HTTP_Client_Stop)
// as error values, and the record kind the import builds.
//
// Imported record, 64-bit layout (offsets from the block start):
//    0 common header (error.h), file/function/line from "$file", "$func", "$line"
//   56 message reference (uint64): the offset of the message
//   64 parameter table, P + 1 32-bit words: word 0 the offset of the names list,
//      word i the offset of parameter i's value (P ordinary parameters)
//   64 + 4 (P + 1)  the message, UTF-16 with its 0 unit
//   then            the names list, comma-separated narrow text with its NUL
//   then            per parameter: its type byte, then 8 bytes ('N'), narrow text with
//                   its NUL ('A') or UTF-16 text with its 0 unit ('W')
// A 'W' value is preceded by one zero pad byte when its text would otherwise start
// at an odd offset, so that its UTF-16 units are read aligned; the table word points
// at the type byte, after the pad.
#ifndef ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_HTTP_ERROR_IMPORT_H
#define ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_HTTP_ERROR_IMPORT_H

#include <cstdint>

#include "account_server/error.h"
#include "http/http_library.h"

namespace AccountServer {

// The message of AccountServer::ErrorCodes::kUnreadableHttpError, raised when libhttp
// hands over a non-null error handle whose bytes cannot be read (none, another
// format version, or a malformed first record entry).
constexpr const char kUnreadableHttpErrorMessage[] =
    "The HTTP library reported an error that could not be read.";

constexpr uint32_t kImportedTableOffset = Common::kMessageRecordHeaderSize;

// Success for a null handle. Otherwise the chain the handle's bytes hold (a
// malformed later entry ends the chain before it) or the unreadable-error record;
// the handle is freed with HTTP_DeleteError. When memory runs out std::bad_alloc
// is thrown and the handle is not freed.
Common::Error ImportHttpError(HTTP_Error* handle);

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_HTTP_ERROR_IMPORT_H
