// The operation tables of the record kinds this library makes. Error
// construction picks one per kind; the out-of-memory record uses the plain one.
#ifndef ACCOUNT_SERVER_CLIENT_ERRORS_RECORD_OPS_H
#define ACCOUNT_SERVER_CLIENT_ERRORS_RECORD_OPS_H

#include "account_server/error.h"

namespace Common {
namespace Kinds {

extern const ErrorRecordOps kPlain;
extern const ErrorRecordOps kNarrowMessage;
extern const ErrorRecordOps kWideMessage;
extern const ErrorRecordOps kHttpStatus;
extern const ErrorRecordOps kHttpResponse;

}  // namespace Kinds
}  // namespace Common

#endif  // ACCOUNT_SERVER_CLIENT_ERRORS_RECORD_OPS_H
