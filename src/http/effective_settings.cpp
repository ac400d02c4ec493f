// Merging of client and session settings; 0, negative or empty means "not set".
#include "effective_settings.h"

#include <tuple>

namespace Http {
namespace Library {
namespace {

// Returns a reference to one of its two arguments, so the strings passed in must outlive the use
// of the result; MergeSettings copies it at once.
const std::string& Pick(const std::string& session, const std::string& client) {
  return session.empty() ? client : session;
}

// With a fallback of 60, session 5 and client 30 give 5, session -1 and client 30 give 30, and 0
// for both gives 60.
int32_t Pick(int32_t session, int32_t client, int32_t fallback) {
  if (session > 0) return session;
  return client > 0 ? client : fallback;
}

}  // namespace

bool operator==(const FixedOptions& left, const FixedOptions& right) {
  // A member added to FixedOptions must be added to this tie too, or two sets that differ only
  // there compare equal and the template handle keeps its old options.
  auto members = [](const FixedOptions& options) {
    return std::tie(options.bodyLimitBytes, options.allowInsecureTls, options.caFile, options.proxy,
                    options.clientCertFile, options.clientKeyFile);
  };
  return members(left) == members(right);
}

EffectiveSettings MergeSettings(const Client::Settings& client,
                                const Client::SessionSettings& session) {
  EffectiveSettings merged;
  MergeSettings(client, session, merged);
  return merged;
}

void MergeSettings(const Client::Settings& client, const Client::SessionSettings& session,
                   EffectiveSettings& merged) {
  uint16_t mebibytes =
      client.maxResponseBodyMiB != 0 ? client.maxResponseBodyMiB : kDefaultBodyLimitMiB;
  // Widened to 64 bits before the shift, since from 4096 MiB up the byte count no longer fits in
  // 32 bits; the default of 16 gives 16777216.
  merged.fixed.bodyLimitBytes = static_cast<uint64_t>(mebibytes) << 20;
  merged.fixed.allowInsecureTls = client.allowInsecureTls;
  merged.fixed.caFile = Pick(session.caFile, client.caFile);
  merged.fixed.proxy = Pick(session.proxy, client.proxy);
  merged.connectTimeoutSeconds = Pick(session.connectTimeoutSeconds, client.connectTimeoutSeconds,
                                      kDefaultConnectTimeoutSeconds);
  merged.connectionAttempts = Pick(session.connectionAttempts, client.connectionAttempts, 1);
  merged.poolSize = Pick(session.poolSize, client.poolSize, kDefaultPoolSize);
  merged.userAgent = Pick(session.userAgent, client.userAgent);
  // The string Pick has no fallback argument, so the default goes in here, once both session and
  // client have turned out empty.
  if (merged.userAgent.empty()) merged.userAgent = kDefaultUserAgent;
  merged.requestTimeoutSeconds = Pick(session.requestTimeoutSeconds, client.requestTimeoutSeconds,
                                      kDefaultRequestTimeoutSeconds);
  merged.fixed.clientCertFile = Pick(session.clientCertFile, client.clientCertFile);
  merged.fixed.clientKeyFile = Pick(session.clientKeyFile, client.clientKeyFile);
  // A reused merged may still hold true from earlier texts, which says nothing about the ones just
  // written.
  merged.checked = false;
}

}  // namespace Library
}  // namespace Http
