// The in-memory account state behind every endpoint; one mutex guards all of it.
#include "account_store.h"

#include "random_secret.h"

namespace LocalServer {

// Keeps the server's tokens, tenants, clients, storages and scopes in memory and answers questions
// about them. Public methods hold mutex_ for their whole body; the private helpers Table and
// SecretMatches take no lock and rely on the caller's, because the mutex is not recursive.
// Register stores a client with new secrets, IssueToken trades a matching secret for a bearer
// token that IsValidToken then accepts, and Unregister removes the client with its tokens.
// Tenants, storages, scopes and seed tokens stay as seeded.
AccountStore::AccountStore(SeedData seed)
    : seed_tokens_(seed.tokens.begin(), seed.tokens.end()),
      scopes_(seed.scopes.begin(), seed.scopes.end()),
      tenants_(std::move(seed.tenants)),
      clients_(std::move(seed.clients)),
      storages_(std::move(seed.storages)) {}

bool AccountStore::IsValidToken(const std::string& token) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return seed_tokens_.count(token) != 0 || issued_tokens_.count(token) != 0;
}

// The token is tied to one client id, so another client's registration token is refused. Seeded
// clients have no entry here and get false until they are registered anew.
bool AccountStore::IsRegistrationToken(const std::string& client_id,
                                       const std::string& token) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = registration_tokens_.find(client_id);
  return found != registration_tokens_.end() && found->second == token;
}

bool AccountStore::IsKnownScope(const std::string& scope) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return scopes_.count(scope) != 0;
}

// Returns a reference into guarded state: call it with the mutex held and finish using the table
// before unlocking.
const std::map<std::string, Json::Value>& AccountStore::Table(ObjectKind kind) const {
  switch (kind) {
    case ObjectKind::kTenant:
      return tenants_;
    case ObjectKind::kClient:
      return clients_;
    case ObjectKind::kStorage:
      break;
  }
  return storages_;
}

std::optional<Json::Value> AccountStore::Find(ObjectKind kind, const std::string& id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto& table = Table(kind);
  const auto found = table.find(id);
  if (found == table.end()) return std::nullopt;
  // Returned as a copy, so the caller can read it after the lock is gone.
  return found->second;
}

RegistrationOutcome AccountStore::Register(const ClientRegistration& registration,
                                           IssuedCredentials& credentials) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Both checks and the insertion share one lock, so two simultaneous requests for the same id
  // cannot both register. A duplicate id is reported even when the tenant is unknown too.
  if (clients_.count(registration.client_id) != 0) return RegistrationOutcome::kAlreadyRegistered;
  if (tenants_.count(registration.tenant_id) == 0) return RegistrationOutcome::kUnknownTenant;
  IssuedCredentials issued{RandomSecret("secret-"), RandomSecret("rat-")};
  Json::Value client(Json::objectValue);
  client["type"] = registration.type;
  client["tenant_id"] = registration.tenant_id;
  client["data"] = registration.data;
  client["client_secret"] = issued.client_secret;
  client["token_endpoint_auth_method"] = registration.token_endpoint_auth_method;
  clients_[registration.client_id] = client;
  registration_tokens_[registration.client_id] = issued.registration_access_token;
  // Must stay after the two copies above, since the move empties issued.
  credentials = std::move(issued);
  return RegistrationOutcome::kRegistered;
}

bool AccountStore::Unregister(const std::string& client_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (clients_.erase(client_id) == 0) return false;
  registration_tokens_.erase(client_id);
  // The map is keyed by token, so finding a client's tokens takes a full scan. erase returns the
  // next iterator because the erased one is no longer valid.
  for (auto token = issued_tokens_.begin(); token != issued_tokens_.end();) {
    token = token->second == client_id ? issued_tokens_.erase(token) : std::next(token);
  }
  return true;
}

// Called with the mutex held.
bool AccountStore::SecretMatches(const std::string& client_id,
                                 const std::string& client_secret) const {
  const auto client = clients_.find(client_id);
  if (client == clients_.end()) return false;
  const Json::Value& stored = client->second;
  // On a const value, a missing key reads as null instead of being inserted. A client without a
  // secret, or with an empty one, therefore never matches, even when the caller sends an empty
  // secret.
  const Json::Value& secret = stored["client_secret"];
  return secret.isString() && !secret.asString().empty() && secret.asString() == client_secret;
}

bool AccountStore::Authenticates(const std::string& client_id,
                                 const std::string& client_secret) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return SecretMatches(client_id, client_secret);
}

std::optional<std::string> AccountStore::IssueToken(const std::string& client_id,
                                                    const std::string& client_secret) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!SecretMatches(client_id, client_secret)) return std::nullopt;
  std::string token = RandomSecret("at-");
  issued_tokens_[token] = client_id;
  return token;
}

}  // namespace LocalServer
