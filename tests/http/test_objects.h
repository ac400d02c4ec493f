// Small request, URI, header and body objects through which the tests hand
// requests to libhttp, independent of the account server library's own classes.
#ifndef TESTS_HTTP_TEST_OBJECTS_H
#define TESTS_HTTP_TEST_OBJECTS_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "http/http_library.h"

namespace HttpTest {

// Keeps a request as plain values behind the library's abstract interfaces. A TestRequest owns its
// URI, headers and body; tests fill it through MakeRequest, SetBodyText and the setters, and the
// library reads it back through the getters and AsyncWrite. Nothing here checks or escapes a
// value, so a deliberately bad host arrives just as the test wrote it. There is no locking either.
class TestHeaders : public Http::Headers {
 public:
  void Visit(Http::HeaderVisitor& visitor) const override;
  bool Get(const std::string& name, std::string& value) const override;
  void Set(const std::string& name, const std::string& value) override;
  bool Add(const std::string& name, const std::string& value) override;

 private:
  // Holds one value per name, in byte order of the names and not in the order they were set. Names
  // differing in case are separate entries.
  std::map<std::string, std::string> fields_;
};

// Stores nothing: what is added here is dropped and lookups find nothing. The query text lives in
// TestUri alone, so use SetQuery or AppendQuery to change what is requested.
class TestQuery : public Http::UriQuery {
 public:
  void Add(const std::string&, const std::string&) override {}
  bool Get(const std::string&, std::string&) const override { return false; }
  void Remove(const std::string&) override {}
  bool Has(const std::string&) const override { return false; }
};

class TestUri : public Http::Uri {
 public:
  std::string GetScheme() const override { return scheme_; }
  void SetScheme(const std::string& scheme) override { scheme_ = scheme; }
  Http::UriAuthority GetAuthority() const override { return authority_; }
  void SetAuthority(const Http::UriAuthority& authority) override { authority_ = authority; }
  Http::UriPath GetPath() const override { return path_; }
  void SetPath(const Http::UriPath& path) override { path_ = path; }
  std::string GetQuery() const override { return query_; }
  void SetQuery(const std::string& query) override { query_ = query; }
  void AppendQuery(const std::string& parameter) override;
  const Http::UriQuery& GetUriQuery() const override { return uriQuery_; }
  Http::UriQuery& GetUriQuery() override { return uriQuery_; }
  std::string GetFragment() const override { return fragment_; }
  void SetFragment(const std::string& fragment) override { fragment_ = fragment; }
  // The View functions return references to the members: they stay valid while the URI lives and
  // show later changes, whereas the Get functions for the same parts return copies.
  const std::string& ViewScheme() const override { return scheme_; }
  const Http::UriAuthority& ViewAuthority() const override { return authority_; }
  const Http::UriPath& ViewPath() const override { return path_; }
  const std::string& ViewQuery() const override { return query_; }

 private:
  std::string scheme_;
  Http::UriAuthority authority_;
  Http::UriPath path_;
  std::string query_;
  std::string fragment_;
  TestQuery uriQuery_;
};

// A body of the given pieces (one block each), or one whose write fails.
class TestBody : public Http::Body {
 public:
  TestBody() = default;
  explicit TestBody(const std::vector<std::string>& pieces);
  // The failure shows only when the body is written; until then Size is 0 and Data is null, as for
  // an empty body. It must be an error for which IsFailure is true, or the write reports success.
  static std::unique_ptr<TestBody> Failing(const Common::Error& failure);

  bool IsBuffered() const override { return true; }
  // The argument is ignored: the pointer covers all Size() bytes and is valid while the body
  // lives. It is null when the body has no blocks.
  const uint8_t* Data(uint32_t n) const override;
  uint32_t Size() const override;
  std::shared_ptr<Http::Async::Job> AsyncWrite(Http::Streams::AsyncOutputStream& stream,
                                               Http::Async::ActionHandler& handler) override;

 private:
  // Holds the same bytes as joined_. The constructor fills both and nothing changes them later, so
  // Size agrees with what AsyncWrite sends.
  Http::BlockList blocks_;
  std::string joined_;
  Common::Error failure_;
};

// The body is never null: the constructor makes an empty one, and SetBody replaces a null pointer
// with another. GetBody relies on this when it dereferences.
class TestRequest : public Http::Request {
 public:
  TestRequest();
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
  // Takes ownership through the reference and leaves the caller's pointer null. References from an
  // earlier GetBody dangle once a different body is set.
  void SetBody(std::unique_ptr<Http::Body>& body) override;

 private:
  int64_t id_ = 0;
  std::string text_;
  Http::Version version_ = Http::Version::Http11;
  Http::Method method_ = Http::Method::Get;
  TestUri uri_;
  TestHeaders headers_;
  std::unique_ptr<Http::Body> body_;
};

// A request for scheme://host:port path[?query] with an empty body.
std::unique_ptr<TestRequest> MakeRequest(Http::Method method, uint16_t port,
                                         const std::string& path, const std::string& query = "",
                                         const std::string& scheme = "http",
                                         const std::string& host = "127.0.0.1");

// Replaces the whole body. Pieces {"ab", "c"} give two blocks and a Size of 3, which lets a test
// choose how the bytes are divided.
void SetBodyText(TestRequest& request, const std::vector<std::string>& pieces);

}  // namespace HttpTest

#endif  // TESTS_HTTP_TEST_OBJECTS_H
