// The versions a host may want to log: this library's, and libcurl's as it runs.
#include <curl/curl.h>

#include "account_server/c_client.h"
#include "account_server/version.h"

ASC_C_API const char* asc_version(void) { return ACCOUNT_SERVER_CLIENT_VERSION_STRING; }

// libcurl's own record, read at run time: the library the process loaded, which may
// be newer than the headers this was built with.
ASC_C_API const char* asc_curl_version(void) {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  return info != nullptr && info->version != nullptr ? info->version : "";
}
