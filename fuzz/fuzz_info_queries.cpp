// Fuzzes the four info queries end to end through the exported functions, over the
// scriptable fake libhttp. The first input byte picks the query and the status; the
// rest is the response body.
// Properties: no exception leaves an exported function; the handle is null or holds
// bytes that start with the format version and decode completely; the result record
// is written only on success, and success needs a JSON object answer that passes the
// query's own checks; every session created is deleted exactly once; no log line or
// error shows the bearer token (even where the server echoed it) or a client secret
// from a secret answer.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "account_server/client.h"
#include "account_server/error_decoder.h"
#include "account_server_client/fake_http/fake_http.h"
#include "fuzz_check.h"
#include "logging/logging.h"

namespace {

using Fuzz::Check;

constexpr char kToken[] = "fuzz-bearer-7f3a9c";
// A client secret the server may send; it must not show when the secret query fails.
constexpr char kSecret[] = "fuzz-secret-51d0";

constexpr uint16_t kStatuses[] = {200, 200, 200, 201, 204, 404, 409, 502};
const char kUntouched[] = "untouched";

bool hideSecret = false;  // the current input is a 2xx answer to the secret query

// No bearer token, even where the server echoed it, and no client secret at all.
bool ShowsSecret(const std::string& text) {
  return text.find(kToken) != std::string::npos ||
         (hideSecret && text.find(kSecret) != std::string::npos);
}

bool ParsesAsObject(const std::string& body, Json::Value& root) {
  Json::Reader reader;
  return reader.parse(body, root, true) && root.isObject();
}

// Runs one query; true when it succeeded. Checks the handle either way.
template <typename Result, typename Query>
bool Run(Query query, const AccountServer_InfoQuery& args, Result& result) {
  AccountServer_Error* error = nullptr;
  try {
    error = query(&args, &result);
  } catch (...) {
    Check(false, "no exception leaves an exported function");
  }
  if (error == nullptr) return true;
  const AccountServer::DecodedError decoded = AccountServer::DecodeError(error);
  Check(error->size > 0 && error->data[0] == AccountServer::kErrorFormatVersion,
        "an error handle's bytes start with the format version");
  Check(decoded.complete, "an error handle's bytes decode completely");
  const std::string bytes(reinterpret_cast<const char*>(error->data), error->size);
  Check(!ShowsSecret(bytes), "no error carries a secret");
  AccountServer_DeleteError(error);
  return false;
}

void RunQuery(uint8_t which, const AccountServer_InfoQuery& args, const std::string& body) {
  Json::Value root;
  switch (which) {
    case 0: {
      AccountServer_TenantInfo tenant{kUntouched, kUntouched};
      if (Run(AccountServer_Client_GetTenantInfo, args, tenant)) {
        Check(ParsesAsObject(body, root), "a tenant comes from a JSON object");
      } else {
        Check(tenant.name == kUntouched && tenant.parentId == kUntouched,
              "a failed tenant query writes nothing");
      }
      break;
    }
    case 1: {
      AccountServer_AgentInfo agent{kUntouched, kUntouched, kUntouched};
      if (Run(AccountServer_Client_GetAgentInfo, args, agent)) {
        Check(ParsesAsObject(body, root) && root["type"] == Json::Value("agent"),
              "an agent comes from an object of type agent");
      } else {
        Check(agent.tenantId == kUntouched && agent.agentType == kUntouched &&
                  agent.hostname == kUntouched,
              "a failed agent query writes nothing");
      }
      break;
    }
    case 2: {
      AccountServer_StorageInfo storage{kUntouched, kUntouched};
      if (Run(AccountServer_Client_GetStorageInfo, args, storage)) {
        Json::Value supported(Json::arrayValue);
        supported.append("zolt+murin2.0");
        Check(ParsesAsObject(body, root) && root["capabilities"] == supported,
              "a storage comes from an object with the one supported capability");
      } else {
        Check(storage.name == kUntouched && storage.url == kUntouched,
              "a failed storage query writes nothing");
      }
      break;
    }
    default: {
      std::string secret = kUntouched;
      if (Run(AccountServer_Client_GetClientSecret, args, secret)) {
        Check(ParsesAsObject(body, root), "a secret comes from a JSON object");
      } else {
        Check(secret == kUntouched, "a failed secret query writes nothing");
      }
      break;
    }
  }
}

// Lines go here instead of stderr, which keeps the run fast and lets us read them.
void OnLogLine(void*, const Logging_Line* line) {
  Check(line->text != nullptr && !ShowsSecret(line->text), "no log line carries a secret");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const Logging_Sink sink{nullptr, OnLogLine, nullptr};
  Logging_SetSink(&sink);
  Http::Client::Settings settings;
  AccountServer_Client_Initialize(&settings);
  AccountServer_Error* error = AccountServer_Client_Run();
  Check(error == nullptr, "the client runs over the fake HTTP library");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t which = data[0] & 3;
  const uint16_t status = kStatuses[(data[0] >> 2) % 8];
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  hideSecret = which == 3 && status / 100 == 2;

  FakeHttp::Reset();
  // Two attempts, so that a 502 goes through the retry loop once more.
  FakeHttp::PushReply(FakeHttp::Reply::Response(status, body));
  FakeHttp::PushReply(FakeHttp::Reply::Response(status, body));
  AccountServer_InfoQuery args;
  args.baseUrl = "https://as.test:8443";
  args.id = "id-1";
  args.accessToken = kToken;
  args.retry.attempts = 2;
  RunQuery(which, args, body);

  for (const FakeHttp::SessionRecord& session : FakeHttp::GetCalls().sessions) {
    Check(session.deleteCount == 1, "every session is deleted exactly once");
  }
  return 0;
}
