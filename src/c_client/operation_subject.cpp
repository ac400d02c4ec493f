// Operation subjects, with the CA file setting named as a C or Python host sets it.
#include "operation_subject.h"

#include "client_state.h"

namespace AscC {

Failure::Subject OperationSubject(const char* command, const std::string& id,
                                  const std::string& baseUrl) {
  Failure::Subject subject =
      Failure::MakeSubject(command, id, baseUrl, ClientProxy(), ClientHasCaFile());
  subject.caFileSetting = "ca_file";
  return subject;
}

}  // namespace AscC
