// Reading and checking the seed file.
#include "seed_data.h"

#include <json/reader.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace LocalServer {
namespace {

// Turns seed JSON text into a SeedData, refusing wrongly shaped input with std::runtime_error.
// LoadSeedFile only fetches the bytes and hands them to ParseSeed, which parses them, insists on
// an object at the root and then reads the lists and the id-keyed tables through the helpers. A
// member that is absent or null gives an empty list or table, so a seed needs to name only what it
// uses.
std::vector<std::string> ReadTextList(const Json::Value& root, const char* name) {
  const Json::Value& list = root[name];
  if (list.isNull()) return {};
  if (!list.isArray()) throw std::runtime_error(std::string("\"") + name + "\" is not an array");
  std::vector<std::string> texts;
  for (const Json::Value& item : list) {
    if (!item.isString()) {
      throw std::runtime_error(std::string("\"") + name + "\" holds an item that is not a string");
    }
    texts.push_back(item.asString());
  }
  return texts;
}

std::map<std::string, Json::Value> ReadObjectTable(const Json::Value& root, const char* name) {
  const Json::Value& table = root[name];
  if (table.isNull()) return {};
  if (!table.isObject()) {
    throw std::runtime_error(std::string("\"") + name + "\" is not an object keyed by id");
  }
  std::map<std::string, Json::Value> objects;
  // Only the outer shape of an entry is checked, and its content is copied as it stands.
  // CheckClientSecrets relies on this check, since it looks up a member by name in each client.
  for (const std::string& id : table.getMemberNames()) {
    if (!table[id].isObject()) {
      throw std::runtime_error(std::string("\"") + name + "\" entry \"" + id +
                               "\" is not an object");
    }
    objects[id] = table[id];
  }
  return objects;
}

// A client without a secret, or with a null one, passes; a number such as 42 is refused.
void CheckClientSecrets(const std::map<std::string, Json::Value>& clients) {
  for (const auto& [id, client] : clients) {
    const Json::Value& secret = client["client_secret"];
    if (!secret.isNull() && !secret.isString()) {
      throw std::runtime_error("client \"" + id +
                               "\" has a \"client_secret\" that is not a string");
    }
  }
}

}  // namespace

SeedData ParseSeed(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) {
    throw std::runtime_error("not JSON: " + errors);
  }
  // The reader's default settings also accept an array or a bare value as the root, and the
  // lookups by name below need an object.
  if (!root.isObject()) throw std::runtime_error("the root is not an object");
  SeedData seed;
  seed.tokens = ReadTextList(root, "tokens");
  seed.scopes = ReadTextList(root, "scopes");
  seed.tenants = ReadObjectTable(root, "tenants");
  seed.clients = ReadObjectTable(root, "clients");
  seed.storages = ReadObjectTable(root, "storages");
  CheckClientSecrets(seed.clients);
  return seed;
}

SeedData LoadSeedFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open the file");
  std::ostringstream text;
  // An empty file leaves the text empty, which ParseSeed then reports as not being JSON.
  text << file.rdbuf();
  return ParseSeed(text.str());
}

}  // namespace LocalServer
