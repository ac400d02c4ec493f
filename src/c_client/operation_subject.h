// The subject of an operation's failure summary: the operation's word (the
// sub-command of account-server-client that makes the same call), its id and base
// URL, and the client's proxy and CA file.
#ifndef SRC_C_CLIENT_OPERATION_SUBJECT_H
#define SRC_C_CLIENT_OPERATION_SUBJECT_H

#include <string>

#include "shared/failure_subject.h"

namespace AscC {

Failure::Subject OperationSubject(const char* command, const std::string& id,
                                  const std::string& baseUrl);

}  // namespace AscC

#endif  // SRC_C_CLIENT_OPERATION_SUBJECT_H
