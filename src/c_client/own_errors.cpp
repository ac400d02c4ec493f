// The texts of this interface's own failures.
#include "own_errors.h"

#include "c_error.h"
#include "error_bytes.h"

namespace AscC {
namespace {

// Serializes the failure, wraps the bytes in a handle and releases it from its smart pointer, so
// the caller owns the raw pointer. An empty argument means the failure concerns no particular
// argument.
asc_error* Make(const OwnSite& site, uint32_t code, const std::string& message,
                const std::string& argument = std::string()) {
  return MakeError(OwnErrorBytes(site, code, message, argument)).release();
}

}  // namespace

asc_error* NullArgument(const OwnSite& site, const char* argument) {
  // The name goes in twice, once in the message and once as a field of its own: for asc_initialize
  // and "settings" the text is "asc_initialize: settings is a null pointer."
  return Make(site, ASC_ERROR_NULL_ARGUMENT,
              std::string(site.function) + ": " + argument + " is a null pointer.", argument);
}

asc_error* NotInitialized(const OwnSite& site) {
  return Make(site, ASC_ERROR_NOT_INITIALIZED,
              std::string(site.function) + ": the client is not initialized (asc_initialize).");
}

asc_error* AlreadyInitialized(const OwnSite& site) {
  return Make(site, ASC_ERROR_ALREADY_INITIALIZED,
              "asc_initialize: the client is initialized already (asc_uninitialize first).");
}

asc_error* SettingsVersion(const OwnSite& site, uint32_t structSize, uint32_t version) {
  // Both numbers are reported as found, since a mismatch in either one refuses the struct.
  return Make(site, ASC_ERROR_SETTINGS_VERSION,
              "asc_initialize: the settings struct (struct_size " + std::to_string(structSize) +
                  ", version " + std::to_string(version) +
                  ") was not made by asc_settings_init of a header this library knows "
                  "(version " +
                  std::to_string(ASC_SETTINGS_VERSION) + " or earlier).",
              "settings");
}

asc_error* InvalidUtf8(const OwnSite& site, const std::string& member, size_t offset) {
  // The offset counts from zero and points at the start of the bad sequence: "ab" followed by the
  // byte 0xFF reports byte 2.
  return Make(site, ASC_ERROR_INVALID_UTF8,
              std::string(site.function) + ": " + member + " is not valid UTF-8 (byte " +
                  std::to_string(offset) + ").",
              member);
}

asc_error* Internal(const OwnSite& site, const char* what) {
  // The text in what is appended as it stands, so it must not be null.
  return Make(site, ASC_ERROR_INTERNAL,
              std::string(site.function) + ": the library failed unexpectedly: " + what);
}

}  // namespace AscC
