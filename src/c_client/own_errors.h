// This interface's own failures, each a new handle of one record (see the ASC_ERROR_*
// codes in account_server/c_client.h). Messages name arguments, never their values.
#ifndef SRC_C_CLIENT_OWN_ERRORS_H
#define SRC_C_CLIENT_OWN_ERRORS_H

#include <cstddef>
#include <string>

#include "account_server/c_client.h"
#include "own_sites.h"

namespace AscC {

asc_error* NullArgument(const OwnSite& site, const char* argument);
asc_error* NotInitialized(const OwnSite& site);
asc_error* AlreadyInitialized(const OwnSite& site);
asc_error* SettingsVersion(const OwnSite& site, uint32_t structSize, uint32_t version);
asc_error* InvalidUtf8(const OwnSite& site, const std::string& member, size_t offset);
asc_error* Internal(const OwnSite& site, const char* what);

}  // namespace AscC

#endif  // SRC_C_CLIENT_OWN_ERRORS_H
