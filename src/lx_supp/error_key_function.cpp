// liblx_supp owns Common::Error's key function, so the class's vtable and type
// information live here, shared by the library, libhttp and host programs.
#include "account_server/error.h"

namespace Common {

Error::~Error() { Detail::ReleaseChain(head_); }

}  // namespace Common
