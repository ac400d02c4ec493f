// Built into the unload test's shared library (the client library's code with the
// fake libhttp): lets the test observe libhttp calls made while the library is
// being unloaded, when the fake's own records are gone.
#include "account_server_client/fake_http/fake_http.h"

extern "C" __attribute__((visibility("default"))) void UnloadTest_SetCallObserver(
    FakeHttp::CallObserver observer) {
  FakeHttp::SetCallObserver(observer);
}
