// The kind of a failure: the one its handle was given when it was made, from the rules
// account-server-client takes its exit codes from (Failure::Summarize), so that a C or
// Python host and the program never tell the same failure apart.
#include "account_server/c_client.h"
#include "c_error.h"
#include "shared/failure_summary.h"

// The C kinds are the summary's kinds, number for number.
static_assert(static_cast<int>(ASC_KIND_OTHER) == Failure::kOther);
static_assert(static_cast<int>(ASC_KIND_INVALID_ARGUMENT) == Failure::kInvalidArgument);
static_assert(static_cast<int>(ASC_KIND_ACCESS_DENIED) == Failure::kAccessDenied);
static_assert(static_cast<int>(ASC_KIND_NOT_FOUND) == Failure::kNotFound);
static_assert(static_cast<int>(ASC_KIND_CONFLICT) == Failure::kConflict);
static_assert(static_cast<int>(ASC_KIND_UNAVAILABLE) == Failure::kUnavailable);
static_assert(static_cast<int>(ASC_KIND_UNEXPECTED_ANSWER) == Failure::kUnexpectedAnswer);
static_assert(static_cast<int>(ASC_KIND_CANCELLED) == Failure::kCancelled);

ASC_C_API asc_error_kind asc_error_get_kind(const asc_error* error) {
  return error == nullptr ? ASC_KIND_NONE : error->kind;
}
