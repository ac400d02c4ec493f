// Replacing a call's secret in the texts it makes, and the call's redactor per thread.
#include "rest/redactor.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rest/url_encoding.h"

namespace AccountServer {
namespace {

constexpr size_t kMarkSize = sizeof(kSecretMark) - 1;
constexpr Redactor kHidesNothing;

// Only this thread's calls see it: a redactor belongs to the call running here.
thread_local const Redactor* currentRedactor = nullptr;

// The escapes every JSON writer makes; other bytes stay as they are.
std::string JsonStringContents(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (const char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

// The forms a server may echo the secret in, longest first (so that a form holding
// another is replaced whole), each once; none for a value too short to be a secret.
// Made only when a text is made: calls that succeed never need them.
std::vector<std::string> SecretForms(std::string_view secret) {
  std::vector<std::string> forms;
  if (secret.size() < kShortestSecret) return forms;
  const std::string raw(secret);
  for (std::string form : {raw, EncodeFormValue(raw), JsonStringContents(secret)}) {
    if (std::find(forms.begin(), forms.end(), form) == forms.end()) {
      forms.push_back(std::move(form));
    }
  }
  std::sort(forms.begin(), forms.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return forms;
}

}  // namespace

std::string Redactor::Redact(std::string text) const {
  for (const std::string& form : SecretForms(secret_)) {
    for (size_t at = text.find(form); at != std::string::npos;
         at = text.find(form, at + kMarkSize)) {
      text.replace(at, form.size(), kSecretMark);
    }
  }
  return text;
}

size_t Redactor::CutBeforeSecret(std::string_view text, size_t cut) const {
  size_t earliest = cut;
  if (cut == 0 || cut >= text.size()) return cut;
  for (const std::string& form : SecretForms(secret_)) {
    // Only an occurrence starting in [from, cut) can reach past cut.
    const size_t from = cut < form.size() ? 0 : cut - form.size() + 1;
    const std::string_view around = text.substr(from, cut + form.size() - 1 - from);
    const size_t at = around.find(form);
    if (at != std::string_view::npos && from + at < cut) earliest = std::min(earliest, from + at);
  }
  return earliest;
}

std::string_view CredentialsOf(std::string_view authorization) {
  const size_t space = authorization.find(' ');
  if (space == std::string_view::npos) return authorization;
  const size_t start = authorization.find_first_not_of(' ', space);
  return start == std::string_view::npos ? authorization : authorization.substr(start);
}

RedactionScope::RedactionScope(const Redactor& redactor) : outer_(currentRedactor) {
  currentRedactor = &redactor;
}

RedactionScope::~RedactionScope() { currentRedactor = outer_; }

const Redactor& RedactionScope::Current() {
  return currentRedactor != nullptr ? *currentRedactor : kHidesNothing;
}

}  // namespace AccountServer
