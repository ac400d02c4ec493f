// The raising places of this interface's own errors. Like the library's sites they are
// values of the serialized format that hosts may read, not places in this repository:
// named constants, never renumbered; a new raising place gets a new one.
#ifndef SRC_C_CLIENT_OWN_SITES_H
#define SRC_C_CLIENT_OWN_SITES_H

#include <cstdint>

namespace AscC {

struct OwnSite {
  uint64_t code;         // high half: this family; low half: the family's base + line
  const char* function;  // the exported function that refused the call
  uint32_t line;
};

namespace Sites {

// The family's file name and module, written as $file and $module.
constexpr const char* kFamily = "account_server_client_c/interface";
constexpr const char* kModule = "account_server_client_c";

constexpr uint64_t kFamilyHigh = 0xA5C0C100ull << 32;
constexpr uint64_t kFamilyBase = 0x00010000ull;

constexpr OwnSite Site(const char* function, uint32_t line) {
  return OwnSite{kFamilyHigh | (kFamilyBase + line), function, line};
}

constexpr OwnSite kOutOfMemory = Site("", 1);
constexpr OwnSite kInitialize = Site("asc_initialize", 10);
constexpr OwnSite kRun = Site("asc_run", 20);
constexpr OwnSite kStop = Site("asc_stop", 30);
constexpr OwnSite kTenantInfo = Site("asc_get_tenant_info", 40);
constexpr OwnSite kAgentInfo = Site("asc_get_agent_info", 50);
constexpr OwnSite kStorageInfo = Site("asc_get_storage_info", 60);
constexpr OwnSite kClientSecret = Site("asc_get_client_secret", 70);
constexpr OwnSite kRegister = Site("asc_register_auth_client", 80);
constexpr OwnSite kUnregister = Site("asc_unregister_auth_client", 90);
constexpr OwnSite kClientToken = Site("asc_get_client_token", 100);
constexpr OwnSite kRetryFilter = Site("asc_retry_filter", 110);

}  // namespace Sites
}  // namespace AscC

#endif  // SRC_C_CLIENT_OWN_SITES_H
