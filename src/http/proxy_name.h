// The proxy setting as an error message may name it: without user name and
// password, which a proxy URL may carry.
#ifndef HTTP_PROXY_NAME_H
#define HTTP_PROXY_NAME_H

#include <string>

namespace Http {
namespace Library {

// scheme://host:port/ of proxy (http when it names none); "" when libcurl cannot
// read it, so that nothing unmasked is ever quoted.
std::string ProxyWithoutCredentials(const std::string& proxy);

}  // namespace Library
}  // namespace Http

#endif  // HTTP_PROXY_NAME_H
