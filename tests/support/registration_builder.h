// Registration arguments for tests, built from the parts a test cares about: the
// server, the client, the backup agent's document and the Authorization value. Parts
// a test does not give stay empty, as a host that leaves them out sends them.
#ifndef TESTS_SUPPORT_REGISTRATION_BUILDER_H
#define TESTS_SUPPORT_REGISTRATION_BUILDER_H

#include <string>

#include "account_server/client.h"

namespace TestSupport {

class RegistrationBuilder {
 public:
  explicit RegistrationBuilder(const std::string& baseUrl);

  // The agent client to register.
  RegistrationBuilder& Client(const std::string& clientId);
  // Its tenant, also sent as the tenant header.
  RegistrationBuilder& Tenant(const std::string& tenantId);
  // The document's "data" of a backup agent on hostname, and how the client
  // authenticates at the token endpoint.
  RegistrationBuilder& BackupAgent(const std::string& hostname,
                                   const std::string& tokenEndpointAuthMethod);
  RegistrationBuilder& Authorization(const std::string& value);

  AccountServer_RegisterAuthClientParams Build() const { return params_; }

 private:
  AccountServer_RegisterAuthClientParams params_;
};

}  // namespace TestSupport

#endif  // TESTS_SUPPORT_REGISTRATION_BUILDER_H
