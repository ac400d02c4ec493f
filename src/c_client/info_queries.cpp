// The four read operations: tenant, agent, storage, client secret.
#include "account_server/c_client.h"
#include "account_server/client.h"
#include "c_error.h"
#include "operation_frame.h"
#include "operation_subject.h"
#include "result_texts.h"
#include "retry_bridge.h"
#include "text_arguments.h"

namespace AscC {
namespace {

asc_error* ReadQuery(const OwnSite& site, const asc_info_query& in, AccountServer_InfoQuery& out) {
  TextArguments texts(site);
  texts.Read(in.base_url, "query.base_url", out.baseUrl);
  texts.Read(in.id, "query.id", out.id);
  texts.Read(in.access_token, "query.access_token", out.accessToken);
  return texts.TakeFailure();
}

// Reads the query, calls the library's operation (command names it in a failure's
// summary) into a fresh record and, on success, hands that record to write.
template <typename Record, typename Call, typename Write>
asc_error* Query(const OwnSite& site, const char* command, const asc_info_query& query, Call&& call,
                 Write&& write) {
  AccountServer_InfoQuery cxxQuery;
  if (asc_error* error = ReadQuery(site, query, cxxQuery)) return error;
  const Failure::Subject subject = OperationSubject(command, cxxQuery.id, cxxQuery.baseUrl);
  cxxQuery.retry = ToRetry(query.retry, subject);
  Record record;
  if (asc_error* error = FromLibrary(call(&cxxQuery, &record), subject)) return error;
  write(record);
  return nullptr;
}

}  // namespace
}  // namespace AscC

using namespace AscC;

ASC_C_API asc_error* asc_get_tenant_info(const asc_info_query* query, asc_tenant_info* result) {
  const OwnSite& site = Sites::kTenantInfo;
  return RunOperation(site, query, result, true, [&] {
    return Query<AccountServer_TenantInfo>(site, "tenant", *query,
                                           AccountServer_Client_GetTenantInfo,
                                           [&](AccountServer_TenantInfo& info) {
                                             OwnedText name = CopyOut(info.name);
                                             OwnedText parentId = CopyOut(info.parentId);
                                             result->name = name.release();
                                             result->parent_id = parentId.release();
                                           });
  });
}

ASC_C_API asc_error* asc_get_agent_info(const asc_info_query* query, asc_agent_info* result) {
  const OwnSite& site = Sites::kAgentInfo;
  return RunOperation(site, query, result, true, [&] {
    return Query<AccountServer_AgentInfo>(site, "agent", *query, AccountServer_Client_GetAgentInfo,
                                          [&](AccountServer_AgentInfo& info) {
                                            OwnedText tenantId = CopyOut(info.tenantId);
                                            OwnedText agentType = CopyOut(info.agentType);
                                            OwnedText hostname = CopyOut(info.hostname);
                                            result->tenant_id = tenantId.release();
                                            result->agent_type = agentType.release();
                                            result->hostname = hostname.release();
                                          });
  });
}

ASC_C_API asc_error* asc_get_storage_info(const asc_info_query* query, asc_storage_info* result) {
  const OwnSite& site = Sites::kStorageInfo;
  return RunOperation(site, query, result, true, [&] {
    return Query<AccountServer_StorageInfo>(site, "storage", *query,
                                            AccountServer_Client_GetStorageInfo,
                                            [&](AccountServer_StorageInfo& info) {
                                              OwnedText name = CopyOut(info.name);
                                              OwnedText url = CopyOut(info.url);
                                              result->name = name.release();
                                              result->url = url.release();
                                            });
  });
}

ASC_C_API asc_error* asc_get_client_secret(const asc_info_query* query, asc_client_secret* result) {
  const OwnSite& site = Sites::kClientSecret;
  return RunOperation(site, query, result, true, [&] {
    return Query<std::string>(site, "client-secret", *query, AccountServer_Client_GetClientSecret,
                              [&](std::string& secret) {
                                result->client_secret = CopyOut(secret).release();
                                Scrub(secret);
                              });
  });
}
