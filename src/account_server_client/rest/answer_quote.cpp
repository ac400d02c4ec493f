// Bounded, redacted quotes of answers.
#include "rest/answer_quote.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace AccountServer {
namespace {

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// cut, moved back to the first byte of the character it falls in. A longer run of
// continuation bytes than a character has is no character: it is cut where it is.
size_t CharacterStart(std::string_view bytes, size_t cut) {
  size_t start = cut;
  while (start < bytes.size() && start > 0 && cut - start < 3 && IsContinuation(bytes[start])) {
    --start;
  }
  return start < bytes.size() && IsContinuation(bytes[start]) ? cut : start;
}

// Each move only goes back, so this ends.
size_t QuoteEnd(std::string_view bytes, const Redactor& redactor) {
  size_t cut = std::min({bytes.size(), kQuotedAnswerBytes, bytes.find('\0')});
  for (size_t previous = cut + 1; previous != cut;) {
    previous = cut;
    cut = redactor.CutBeforeSecret(bytes, CharacterStart(bytes, cut));
  }
  return cut;
}

}  // namespace

std::string QuoteAnswer(std::string_view bytes, const Redactor& redactor) {
  const size_t end = QuoteEnd(bytes, redactor);
  std::string quote = redactor.Redact(std::string(bytes.substr(0, end)));
  if (end < bytes.size()) {
    quote += " ... (" + std::to_string(bytes.size() - end) + " more bytes not shown)";
  }
  return quote;
}

std::string WithheldAnswer(size_t size) {
  return "(" + std::to_string(size) + " bytes withheld: the answer may hold credentials)";
}

}  // namespace AccountServer
