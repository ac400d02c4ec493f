// The seed data the server starts from: bearer tokens, scopes, and the tenants, clients and
// storages it answers with, each kept as the JSON object the seed gives for it.
#ifndef LOCAL_SERVER_SEED_DATA_H
#define LOCAL_SERVER_SEED_DATA_H

#include <json/value.h>

#include <map>
#include <string>
#include <vector>

namespace LocalServer {

struct SeedData {
  std::vector<std::string> tokens;
  std::vector<std::string> scopes;
  std::map<std::string, Json::Value> tenants;
  std::map<std::string, Json::Value> clients;
  std::map<std::string, Json::Value> storages;
};

// Reads seed JSON text. Throws std::runtime_error naming the first member that is not as
// expected. Objects are kept verbatim so that a seed can hold odd answers on purpose.
SeedData ParseSeed(const std::string& text);

// Reads the seed file at `path`; throws std::runtime_error when it cannot be read or parsed.
SeedData LoadSeedFile(const std::string& path);

}  // namespace LocalServer

#endif  // LOCAL_SERVER_SEED_DATA_H
