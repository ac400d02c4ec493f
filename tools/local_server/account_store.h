// The server's in-memory state: valid bearer tokens, tenants, clients, storages and scopes.
// Safe to use from every request thread at once.
#ifndef LOCAL_SERVER_ACCOUNT_STORE_H
#define LOCAL_SERVER_ACCOUNT_STORE_H

#include <json/value.h>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "seed_data.h"

namespace LocalServer {

enum class ObjectKind { kTenant, kClient, kStorage };

struct ClientRegistration {
  std::string client_id;
  std::string type;
  std::string tenant_id;
  Json::Value data;  // an object
  std::string token_endpoint_auth_method;
};

struct IssuedCredentials {
  std::string client_secret;
  std::string registration_access_token;
};

enum class RegistrationOutcome { kRegistered, kAlreadyRegistered, kUnknownTenant };

class AccountStore {
 public:
  explicit AccountStore(SeedData seed);

  bool IsValidToken(const std::string& token) const;
  bool IsRegistrationToken(const std::string& client_id, const std::string& token) const;
  bool IsKnownScope(const std::string& scope) const;

  std::optional<Json::Value> Find(ObjectKind kind, const std::string& id) const;

  // Adds the client with a fresh secret; `credentials` is filled only when registered.
  RegistrationOutcome Register(const ClientRegistration& registration,
                               IssuedCredentials& credentials);
  // Removes the client and revokes the tokens issued to it. False when it is unknown.
  bool Unregister(const std::string& client_id);

  bool Authenticates(const std::string& client_id, const std::string& client_secret) const;
  // A new access token for a client whose secret matches; empty for bad credentials.
  std::optional<std::string> IssueToken(const std::string& client_id,
                                        const std::string& client_secret);

 private:
  const std::map<std::string, Json::Value>& Table(ObjectKind kind) const;
  bool SecretMatches(const std::string& client_id, const std::string& client_secret) const;

  mutable std::mutex mutex_;
  std::set<std::string> seed_tokens_;
  std::map<std::string, std::string> issued_tokens_;        // token -> client id
  std::map<std::string, std::string> registration_tokens_;  // client id -> token
  std::set<std::string> scopes_;
  std::map<std::string, Json::Value> tenants_;
  std::map<std::string, Json::Value> clients_;
  std::map<std::string, Json::Value> storages_;
};

}  // namespace LocalServer

#endif  // LOCAL_SERVER_ACCOUNT_STORE_H
