// account_server/c_client.h in a C++11 translation unit: nothing in it needs more.
#include "account_server/c_client.h"

static_assert(sizeof(asc_settings) > 0, "the settings struct is complete in C++11");
