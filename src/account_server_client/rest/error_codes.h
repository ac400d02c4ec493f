// Error codes raised by the account server REST client.
#ifndef ACCOUNT_SERVER_CLIENT_REST_ERROR_CODES_H
#define ACCOUNT_SERVER_CLIENT_REST_ERROR_CODES_H

#include <cstdint>

namespace AccountServer {

constexpr uint32_t kHttpRequestFailedCode = 0x02950001;        // any other failing status
constexpr uint32_t kBadRequestCode = 0x02950002;               // status 400
constexpr uint32_t kServerUnavailableCode = 0x02950004;        // send or wait failed; status 502
constexpr uint32_t kAccessDeniedStatusCode = 0x02950015;       // status 401 or 403
constexpr uint32_t kNoResponseCode = 0x0295002B;               // completed without a response
constexpr uint32_t kInvalidScopeCode = 0x0295002C;             // token request: invalid_scope
constexpr uint32_t kClientAlreadyRegisteredCode = 0x0295002D;  // 409 with that reason
constexpr uint32_t kNotFoundStatusCode = 0x0295002E;           // status 404
constexpr uint32_t kAccessDeniedCode = 0x00040014;             // cause under 401/403
// Not found, or an answer that is not as expected (a member that is not text, a
// root or "data" that is not an object, a wrong agent type or storage capability).
// Answers that are not as expected are plain records at the answer sites of
// sites.h: kTenantAnswer, kAgentAnswer, kStorageAnswer, kSecretAnswer (a member read
// as text holds a number, an array or an object; the root, or the agent's "data"
// when present and not null, is not an object), kRegisterAnswer and kTokenAnswer (a
// member that must be a string is missing or is not one; the root is not an object).
constexpr uint32_t kNotFoundOrUnexpectedCode = 0x00040011;

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_REST_ERROR_CODES_H
