// A request as plain fields: URI, headers and an owned body, with the copy that
// every send attempt uses.
#ifndef ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_SIMPLE_REQUEST_H
#define ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_SIMPLE_REQUEST_H

#include <cstdint>
#include <memory>
#include <string>

#include "http/request.h"
#include "http_objects/simple_uri.h"
#include "http_objects/std_map_headers.h"

namespace AccountServer {

class SimpleRequest : public Http::Request {
 public:
  // Id = the new object's address, version HTTP/1.1, URI parsed from url, the
  // headers copied; without a body (or with an empty holder) an empty chain body.
  SimpleRequest(const std::string& url, Http::Method method, const HeaderMap& headers,
                std::unique_ptr<Http::Body> body = nullptr);
  // The same, taking over the header map instead of copying it.
  SimpleRequest(const std::string& url, Http::Method method, HeaderMap&& headers,
                std::unique_ptr<Http::Body> body = nullptr);
  // Id, version and method, URI and headers of source, an empty text, and a
  // one-block body that borrows source's body bytes: the copy must not outlive the
  // source.
  explicit SimpleRequest(const Http::Request& source);

  int64_t GetId() const override { return id_; }
  void SetId(int64_t id) override { id_ = id; }
  std::string GetText() const override { return text_; }
  void SetText(const std::string& text) override { text_ = text; }
  Http::Version GetVersion() const override { return version_; }
  void SetVersion(Http::Version version) override { version_ = version; }
  Http::Method GetMethod() const override { return method_; }
  void SetMethod(Http::Method method) override { method_ = method; }
  const Http::Uri& GetUri() const override { return uri_; }
  const Http::Headers& GetHeaders() const override { return headers_; }
  Http::Uri& GetUri() override { return uri_; }
  Http::Headers& GetHeaders() override { return headers_; }
  Http::Body& GetBody() const override { return *body_; }
  void SetBody(std::unique_ptr<Http::Body>& body) override;

 private:
  int64_t id_;
  std::string text_;
  Http::Version version_ = Http::Version::Http11;
  Http::Method method_;
  SimpleUri uri_;
  StdMapHeaders headers_;
  std::unique_ptr<Http::Body> body_;
};

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_SIMPLE_REQUEST_H
