// A request that reads through to another one until something changes it: a send
// attempt then costs no copy of the URI, headers and body.
#ifndef ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_BORROWED_REQUEST_H
#define ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_BORROWED_REQUEST_H

#include <cstdint>
#include <memory>
#include <string>

#include "http/request.h"
#include "http_objects/simple_request.h"

namespace AccountServer {

// Reads as SimpleRequest's borrowing copy of source would (source's id, an empty
// text); the first change, modifiable URI or headers, or a body that a write might
// consume makes that copy and uses it from then on. Must not outlive source.
class BorrowedRequest : public Http::Request {
 public:
  explicit BorrowedRequest(const Http::Request& source) : source_(source) {}

  int64_t GetId() const override { return Read().GetId(); }
  void SetId(int64_t id) override { Own().SetId(id); }
  std::string GetText() const override { return copy_ ? copy_->GetText() : std::string(); }
  void SetText(const std::string& text) override { Own().SetText(text); }
  Http::Version GetVersion() const override { return Read().GetVersion(); }
  void SetVersion(Http::Version version) override { Own().SetVersion(version); }
  Http::Method GetMethod() const override { return Read().GetMethod(); }
  void SetMethod(Http::Method method) override { Own().SetMethod(method); }
  const Http::Uri& GetUri() const override { return Read().GetUri(); }
  const Http::Headers& GetHeaders() const override { return Read().GetHeaders(); }
  Http::Uri& GetUri() override { return Own().GetUri(); }
  Http::Headers& GetHeaders() override { return Own().GetHeaders(); }
  Http::Body& GetBody() const override;
  void SetBody(std::unique_ptr<Http::Body>& body) override { Own().SetBody(body); }

 private:
  const Http::Request& Read() const {
    return copy_ ? static_cast<const Http::Request&>(*copy_) : source_;
  }
  SimpleRequest& Own() const;

  const Http::Request& source_;
  mutable std::unique_ptr<SimpleRequest> copy_;
};

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_BORROWED_REQUEST_H
