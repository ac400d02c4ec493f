// The objects behind the fake libhttp's C functions: its session, response,
// record kind and error handles. Internal to the fake.
#ifndef TESTS_ACCOUNT_SERVER_CLIENT_FAKE_HTTP_FAKE_OBJECTS_H
#define TESTS_ACCOUNT_SERVER_CLIENT_FAKE_HTTP_FAKE_OBJECTS_H

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "fake_http.h"

struct HTTP_Error {
  std::vector<uint8_t> bytes;
};

namespace FakeHttp {
namespace Detail {

std::unique_ptr<Http::Client::Session> MakeSession();

// Records the request and takes the next scripted reply.
Reply RecordRequest(SentRequest sent);
// Keeps a completion thread until WaitForCompletions joins it.
void AddCompletionThread(std::thread thread);

HTTP_Error* MakeErrorHandle(std::vector<uint8_t> bytes);
uint32_t SerializeErrorHandle(const HTTP_Error* error, void* destination, uint32_t size);
void DeleteErrorHandle(HTTP_Error* error);

}  // namespace Detail
}  // namespace FakeHttp

#endif  // TESTS_ACCOUNT_SERVER_CLIENT_FAKE_HTTP_FAKE_OBJECTS_H
