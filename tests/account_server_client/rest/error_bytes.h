// Test helper: the bytes of an exported error handle and their records, so that
// tests can say "this handle holds codes X, Y with message M".
#ifndef TESTS_ACCOUNT_SERVER_CLIENT_REST_ERROR_BYTES_H
#define TESTS_ACCOUNT_SERVER_CLIENT_REST_ERROR_BYTES_H

#include <string>
#include <vector>

#include "account_server/client.h"
#include "support/error_chain.h"

namespace RestTest {

using TestSupport::Codes;
using TestSupport::DecodeChain;
using TestSupport::DecodedRecord;

// The bytes of handle (empty for null).
std::string HandleBytes(const AccountServer_Error* handle);

// Decodes and frees handle (null gives an empty chain).
std::vector<DecodedRecord> TakeChain(AccountServer_Error* handle);

}  // namespace RestTest

#endif  // TESTS_ACCOUNT_SERVER_CLIENT_REST_ERROR_BYTES_H
