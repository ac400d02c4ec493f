/// \file
/// \brief Stops a host build early, with a clear message, when the host is compiled in a way
/// that cannot work with the library.
///
/// The records and Common::Retry hold std::string
/// and std::function members, so the host must use C++17 and the same standard library
/// ABI as the library (GCC's libstdc++ with its C++11 string ABI). Otherwise it would
/// link and then fail at run time (for instance with std::bad_alloc). Every header but
/// c_client.h and version.h includes it, directly or through another; it declares
/// nothing. The C interface (account_server/c_client.h) has no such needs.
#ifndef ACCOUNT_SERVER_TOOLCHAIN_CHECK_H
#define ACCOUNT_SERVER_TOOLCHAIN_CHECK_H

#if !defined(__cplusplus)
#error "account_server: the headers are C++; build the host as C++17 or later"
#elif __cplusplus < 201703L
#error "account_server: build the host with C++17 or later (e.g. -std=c++17)"
#endif

// Any standard header defines the library configuration macros tested below.
#include <cstddef>

#if defined(_GLIBCXX_USE_CXX11_ABI) && !_GLIBCXX_USE_CXX11_ABI
#error "account_server: build the host with the C++11 string ABI (not _GLIBCXX_USE_CXX11_ABI=0)"
#endif
#if defined(_LIBCPP_VERSION)
#error "account_server: build the host with GCC's libstdc++, as the library (not with libc++)"
#endif

#endif  // ACCOUNT_SERVER_TOOLCHAIN_CHECK_H
