// Result texts and the free functions of the result structs.
#include "result_texts.h"

#include <string.h>

#include <cstring>
#include <new>

#include "account_server/c_client.h"

namespace AscC {

OwnedText CopyOut(const std::string& text) {
  // The extra byte holds the terminator, so an empty text still becomes a one-byte allocation and
  // not a null pointer. It must come from malloc because both TextFree and ReleaseText call
  // std::free.
  OwnedText copy(static_cast<char*>(std::malloc(text.size() + 1)));
  if (!copy) throw std::bad_alloc();
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

// Takes the pointer by reference so that the struct's own member is nulled. A second free of the
// same struct then finds null and does nothing.
void ReleaseText(char*& text, bool secret) noexcept {
  if (text == nullptr) return;
  // explicit_bzero: a plain memset before free may be optimised away.
  if (secret) explicit_bzero(text, std::strlen(text));
  std::free(text);
  text = nullptr;
}

}  // namespace AscC

using AscC::ReleaseText;

// Releases the texts only. The struct itself stays the caller's, so it may live on the stack.
ASC_C_API void asc_tenant_info_free(asc_tenant_info* result) {
  if (result == nullptr) return;
  ReleaseText(result->name, false);
  ReleaseText(result->parent_id, false);
}

ASC_C_API void asc_agent_info_free(asc_agent_info* result) {
  if (result == nullptr) return;
  ReleaseText(result->tenant_id, false);
  ReleaseText(result->agent_type, false);
  ReleaseText(result->hostname, false);
}

ASC_C_API void asc_storage_info_free(asc_storage_info* result) {
  if (result == nullptr) return;
  ReleaseText(result->name, false);
  ReleaseText(result->url, false);
}

ASC_C_API void asc_client_secret_free(asc_client_secret* result) {
  if (result == nullptr) return;
  ReleaseText(result->client_secret, true);
}

ASC_C_API void asc_auth_client_credentials_free(asc_auth_client_credentials* result) {
  if (result == nullptr) return;
  ReleaseText(result->client_id, false);
  // The secret and the registration token are zeroed before they are freed; the client id is not
  // treated as a secret.
  ReleaseText(result->client_secret, true);
  ReleaseText(result->registration_access_token, true);
}

ASC_C_API void asc_client_token_free(asc_client_token* result) {
  if (result == nullptr) return;
  ReleaseText(result->access_token, true);
}
