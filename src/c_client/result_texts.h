// The texts of result structs: allocated with malloc for the caller, freed by the
// result's free function; secrets are overwritten with zeros before they are freed.
#ifndef SRC_C_CLIENT_RESULT_TEXTS_H
#define SRC_C_CLIENT_RESULT_TEXTS_H

#include <cstdlib>
#include <memory>
#include <string>

namespace AscC {

struct TextFree {
  void operator()(char* text) const noexcept { std::free(text); }
};
using OwnedText = std::unique_ptr<char, TextFree>;

// A malloc'd copy of text; throws std::bad_alloc when memory runs out.
OwnedText CopyOut(const std::string& text);

// Frees text (null is fine), first zeroing it when it is a secret, and nulls it.
void ReleaseText(char*& text, bool secret) noexcept;

}  // namespace AscC

#endif  // SRC_C_CLIENT_RESULT_TEXTS_H
