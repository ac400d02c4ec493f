// What the texts of one call (its error messages, its log lines, the status error a
// filter receives) may show: the call's own secret never, wherever a server echoed
// it, and nothing of an answer that may carry credentials but its reason.
#ifndef ACCOUNT_SERVER_CLIENT_REST_REDACTOR_H
#define ACCOUNT_SERVER_CLIENT_REST_REDACTOR_H

#include <cstddef>
#include <string>
#include <string_view>

#include "rest/json_glue.h"

namespace AccountServer {

// What a secret becomes in a text.
constexpr char kSecretMark[] = "[secret]";
// Values shorter than this are not taken for secrets, so that texts stay readable.
constexpr size_t kShortestSecret = 8;

class Redactor {
 public:
  // Hides nothing and quotes answers.
  Redactor() = default;
  // secret must outlive the redactor: it is one of the call's arguments.
  Redactor(std::string_view secret, BodyInMessage answers) : secret_(secret), answers_(answers) {}

  // text with every occurrence of the secret replaced by kSecretMark: as it is, as
  // a form-urlencoded value and as the contents of a JSON string.
  std::string Redact(std::string text) const;
  // cut, or the start of the earliest occurrence of the secret (in any of its
  // forms) that begins before cut in text and reaches past it.
  size_t CutBeforeSecret(std::string_view text, size_t cut) const;
  bool WithholdsAnswers() const { return answers_ == BodyInMessage::kWithhold; }

 private:
  std::string_view secret_;
  BodyInMessage answers_ = BodyInMessage::kQuote;
};

// The credentials of an Authorization value: what follows its scheme ("Bearer",
// "Basic", ...), or the whole value when it names no scheme.
std::string_view CredentialsOf(std::string_view authorization);

// Makes redactor the one that the texts made on this thread use until the scope
// ends. The retry loop between an operation and its exchanges passes nothing along,
// so the exchange's messages find the call's redactor here. Scopes nest: a filter
// may run another call on the same thread.
class RedactionScope {
 public:
  explicit RedactionScope(const Redactor& redactor);
  ~RedactionScope();
  RedactionScope(const RedactionScope&) = delete;
  RedactionScope& operator=(const RedactionScope&) = delete;

  // The innermost scope's redactor, or one that hides nothing outside every scope.
  static const Redactor& Current();

 private:
  const Redactor* outer_;
};

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_REST_REDACTOR_H
