// RegistrationBuilder: sets the public record's members part by part.
#include "support/registration_builder.h"

namespace TestSupport {

// Gathers registration arguments in one record: each setter writes its own members and returns
// *this, so calls chain in any order, a repeated call replaces the earlier value, and Build hands
// out the record as it stands.
RegistrationBuilder::RegistrationBuilder(const std::string& baseUrl) { params_.baseUrl = baseUrl; }

RegistrationBuilder& RegistrationBuilder::Client(const std::string& clientId) {
  params_.type = "agent";
  params_.clientId = clientId;
  return *this;
}

RegistrationBuilder& RegistrationBuilder::Tenant(const std::string& tenantId) {
  params_.tenantId = tenantId;
  return *this;
}

// agentType becomes "backup" only through this call; Client alone leaves it as it was.
RegistrationBuilder& RegistrationBuilder::BackupAgent(const std::string& hostname,
                                                      const std::string& tokenEndpointAuthMethod) {
  params_.agentType = "backup";
  params_.hostname = hostname;
  params_.tokenEndpointAuthMethod = tokenEndpointAuthMethod;
  return *this;
}

RegistrationBuilder& RegistrationBuilder::Authorization(const std::string& value) {
  params_.authorization = value;
  return *this;
}

}  // namespace TestSupport
