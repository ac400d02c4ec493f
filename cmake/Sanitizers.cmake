# ASC_SANITIZER selects a sanitizer build for the whole tree:
#   "address"  AddressSanitizer + UndefinedBehaviorSanitizer, no recovery
#   "thread"   ThreadSanitizer
# The configuration fails loudly when the compiler cannot build and link with it.
set(ASC_SANITIZER "" CACHE STRING "Sanitizer build: empty, address or thread")
set_property(CACHE ASC_SANITIZER PROPERTY STRINGS "" address thread)

if(ASC_SANITIZER STREQUAL "address")
  set(_asc_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
elseif(ASC_SANITIZER STREQUAL "thread")
  set(_asc_sanitize_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT ASC_SANITIZER STREQUAL "")
  message(FATAL_ERROR "ASC_SANITIZER must be empty, address or thread, not '${ASC_SANITIZER}'")
endif()

if(_asc_sanitize_flags)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "${_asc_sanitize_flags}")
  string(REPLACE ";" " " CMAKE_REQUIRED_FLAGS "${_asc_sanitize_flags}")
  set(CMAKE_REQUIRED_LINK_OPTIONS ${_asc_sanitize_flags})
  check_cxx_source_compiles("int main() { return 0; }" ASC_SANITIZER_WORKS_${ASC_SANITIZER})
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(NOT ASC_SANITIZER_WORKS_${ASC_SANITIZER})
    message(FATAL_ERROR "The compiler cannot build with ${_asc_sanitize_flags}")
  endif()
  add_compile_options(${_asc_sanitize_flags})
  add_link_options(${_asc_sanitize_flags})
  # GCC's manual warns that sanitizers raise false -Wmaybe-uninitialized reports (GCC 12
  # does inside std::regex with optimisation); the plain builds keep that warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()
