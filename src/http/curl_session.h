// libhttp's session object: the settings of one caller and the Send that runs an
// exchange on the calling thread.
#ifndef HTTP_CURL_SESSION_H
#define HTTP_CURL_SESSION_H

#include "account_server/http_settings.h"
#include "http/http_library.h"

namespace Http {
namespace Library {

class CurlSession : public Client::Session {
 public:
  explicit CurlSession(const Client::SessionSettings& settings) : settings_(settings) {}

  // Completes handler exactly once before returning, after filling response on
  // success; leaves the request in its holder. The job returned has finished.
  std::shared_ptr<Async::Job> Send(std::unique_ptr<Request>& request,
                                   std::unique_ptr<Response>& response,
                                   Async::ActionHandler& handler) override;

 private:
  Client::SessionSettings settings_;
};

}  // namespace Library
}  // namespace Http

#endif  // HTTP_CURL_SESSION_H
