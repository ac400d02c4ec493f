// A request that reads through to another one until something changes it: a send
// attempt then costs no copy of the URI, headers and body.
#ifndef ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_BORROWED_REQUEST_H
#define ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_BORROWED_REQUEST_H

#include <cstdint>
#include <memory>
#include <string>

#include "http/request.h"
#include "http_objects/simple_request.h"

namespace Http {

// Reads as SimpleRequest's borrowing copy of source would (source's id, an empty
// text); the first change, modifiable URI or headers, or a body that a write might
// consume makes that copy and uses it from then on. Must not outlive source.
class BorrowedRequest : public Request {
 public:
  explicit BorrowedRequest(const Request& source) : source_(source) {}

  int64_t GetId() const override { return Read().GetId(); }
  void SetId(int64_t id) override { Own().SetId(id); }
  std::string GetText() const override { return copy_ ? copy_->GetText() : std::string(); }
  void SetText(const std::string& text) override { Own().SetText(text); }
  Version GetVersion() const override { return Read().GetVersion(); }
  void SetVersion(Version version) override { Own().SetVersion(version); }
  Method GetMethod() const override { return Read().GetMethod(); }
  void SetMethod(Method method) override { Own().SetMethod(method); }
  const Uri& GetUri() const override { return Read().GetUri(); }
  const Headers& GetHeaders() const override { return Read().GetHeaders(); }
  Uri& GetUri() override { return Own().GetUri(); }
  Headers& GetHeaders() override { return Own().GetHeaders(); }
  Body& GetBody() const override;
  void SetBody(std::unique_ptr<Body>& body) override { Own().SetBody(body); }

 private:
  const Request& Read() const { return copy_ ? static_cast<const Request&>(*copy_) : source_; }
  SimpleRequest& Own() const;

  const Request& source_;
  mutable std::unique_ptr<SimpleRequest> copy_;
};

}  // namespace Http

#endif  // ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_BORROWED_REQUEST_H
