// What libhttp puts on the wire for a request, and what it makes of a response,
// checked against the bytes a raw loopback server reads and writes.
#include <gtest/gtest.h>

#include <set>

#include "libhttp_support.h"
#include "support/raw_server.h"

namespace HttpTest {
namespace {

using Http::Method;
using TestSupport::Answer;
using TestSupport::HttpResponse;
using TestSupport::Peer;
using TestSupport::RawServer;
using TestSupport::SeenRequest;

// One request and what the server must see of it. headerNames is the complete set, so a header
// added on the way fails the case; headerValues lists only the values worth checking.
struct WireCase {
  const char* name;
  Method method;
  Http::Version version;
  std::string path;
  std::string query;
  std::map<std::string, std::string> headers;
  std::vector<std::string> body;  // one block per piece; empty: no blocks
  std::string requestLine;
  std::set<std::string> headerNames;  // exactly these arrive
  std::map<std::string, std::string> headerValues;
};

// Header names in lower case, each once.
std::set<std::string> Names(const SeenRequest& request) {
  // The set removes the order of arrival from the comparison, so the cases do not depend on how
  // the headers are sorted on the wire.
  const std::vector<std::string> names = request.HeaderNames();
  return std::set<std::string>(names.begin(), names.end());
}

class RequestTest : public LibHttpTest {};

TEST_F(RequestTest, ServerReceivesExactlyTheRequest) {
  const WireCase cases[] = {
      {"get with query",
       Method::Get,
       Http::Version::Http11,
       "/items",
       "x=1&y=2",
       {{"Authorization", "Bearer t"}, {"X-Requested-With", "XMLHttpRequest"}},
       {},
       "GET /items?x=1&y=2 HTTP/1.1",
       {"host", "authorization", "x-requested-with", "user-agent"},
       {{"authorization", "Bearer t"}, {"user-agent", "libhttp/1.0"}}},
      {"post of two blocks",
       Method::Post,
       Http::Version::Http11,
       "/clients",
       "",
       {{"Content-Type", "application/json"}},
       {"{\"a\":", "1}"},
       "POST /clients HTTP/1.1",
       {"host", "content-type", "content-length", "user-agent"},
       {{"content-type", "application/json"}, {"content-length", "7"}}},
      {"post without body",
       Method::Post,
       Http::Version::Http11,
       "/token",
       "",
       {},
       {},
       "POST /token HTTP/1.1",
       {"host", "content-length", "user-agent"},
       {{"content-length", "0"}}},
      {"delete with body",
       Method::Delete,
       Http::Version::Http11,
       "/clients/7",
       "",
       {},
       {"x"},
       "DELETE /clients/7 HTTP/1.1",
       {"host", "content-length", "user-agent"},
       {{"content-length", "1"}}},
      {"delete without body",
       Method::Delete,
       Http::Version::Http11,
       "/clients/7",
       "",
       {},
       {},
       "DELETE /clients/7 HTTP/1.1",
       {"host", "user-agent"},
       {}},
      {"put",
       Method::Put,
       Http::Version::Http11,
       "/p",
       "",
       {},
       {"pp"},
       "PUT /p HTTP/1.1",
       {"host", "content-length", "user-agent"},
       {{"content-length", "2"}}},
      {"patch",
       Method::Patch,
       Http::Version::Http11,
       "/p",
       "",
       {},
       {"q"},
       "PATCH /p HTTP/1.1",
       {"host", "content-length", "user-agent"},
       {}},
      {"propfind",
       Method::Propfind,
       Http::Version::Http11,
       "/dav",
       "",
       {},
       {},
       "PROPFIND /dav HTTP/1.1",
       {"host", "user-agent"},
       {}},
      {"http 1.0",
       Method::Get,
       Http::Version::Http10,
       "/",
       "",
       {},
       {},
       "GET / HTTP/1.0",
       {"host", "user-agent"},
       {}},
      {"empty header value",
       Method::Get,
       Http::Version::Http11,
       "/e",
       "",
       {{"X-Empty", ""}},
       {},
       "GET /e HTTP/1.1",
       {"host", "x-empty", "user-agent"},
       {{"x-empty", ""}}},
      {"own accept and user agent",
       Method::Get,
       Http::Version::Http11,
       "/a",
       "",
       {{"Accept", "text/plain"}, {"User-Agent", "mine/2"}},
       {},
       "GET /a HTTP/1.1",
       {"host", "accept", "user-agent"},
       {{"accept", "text/plain"}, {"user-agent", "mine/2"}}},
  };
  StartClient();
  RawServer server(Answer(HttpResponse(200, "ok")));
  // One session serves all the cases, so a method, body or header left over from one request would
  // show up in the next.
  SessionPtr session = CreateSession();
  size_t sent = 0;
  for (const WireCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = MakeRequest(c.method, server.Port(), c.path, c.query);
    request->SetVersion(c.version);
    // Set on every request; the exact match of the request line then proves that the fragment
    // stays off the wire.
    request->GetUri().SetFragment("never-sent");
    for (const auto& field : c.headers) request->GetHeaders().Set(field.first, field.second);
    // An empty list means no body is set at all, which is different from a body of zero bytes.
    if (!c.body.empty()) SetBodyText(*request, c.body);
    Outcome outcome = Send(*session, std::move(request));
    ASSERT_EQ(outcome.completions, 1);
    ASSERT_FALSE(outcome.error.IsFailure()) << Message(outcome.error);
    // The server keeps every request it has seen, so the wait is for the running total: 1 in the
    // first case, 2 in the second. After it, the last entry is the one just sent.
    ASSERT_TRUE(server.WaitForRequests(++sent));
    const SeenRequest received = server.Requests().back();
    EXPECT_EQ(received.RequestLine(), c.requestLine);
    // Equality, not inclusion: a missing header fails as well as an unexpected one.
    EXPECT_EQ(Names(received), c.headerNames);
    for (const auto& field : c.headerValues) {
      EXPECT_EQ(received.Header(field.first), field.second) << field.first;
    }
    std::string body;
    // The pieces must arrive joined in order, with nothing between them.
    for (const std::string& piece : c.body) body += piece;
    EXPECT_EQ(received.body, body);
    // The port belongs in Host because it is not the default one for http.
    EXPECT_EQ(received.Header("host"), "127.0.0.1:" + std::to_string(server.Port()));
  }
}

TEST_F(RequestTest, UserAgentComesFromRequestThenSessionThenClient) {
  struct Case {
    const char* name;
    // An empty string means that level sets nothing, so the next one applies: the request's own
    // header, then the session's, then the client's, then the built-in "libhttp/1.0".
    std::string own, client, session, expected;
  } const cases[] = {
      {"default", "", "", "", "libhttp/1.0"},
      {"client's", "", "client/1", "", "client/1"},
      {"session's over client's", "", "client/1", "session/1", "session/1"},
      {"request's over all", "own/1", "client/1", "session/1", "own/1"},
  };
  RawServer server(Answer(HttpResponse(204, "")));
  size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Http::Client::Settings settings;
    settings.userAgent = c.client;
    // The client's user agent is fixed by its settings, hence a new client for each case.
    StartClient(settings);
    Http::Client::SessionSettings sessionSettings;
    sessionSettings.userAgent = c.session;
    SessionPtr session = CreateSession(sessionSettings);
    auto request = MakeRequest(Method::Get, server.Port(), "/ua");
    // Skipped when empty, since a header set to an empty value would still count as the request's
    // own.
    if (!c.own.empty()) request->GetHeaders().Set("User-Agent", c.own);
    ASSERT_FALSE(Send(*session, std::move(request)).error.IsFailure());
    ASSERT_TRUE(server.WaitForRequests(++sent));
    EXPECT_EQ(server.Requests().back().Header("user-agent"), c.expected);
    HTTP_Client_Uninitialize();
  }
}

// The cases cover what is easy to lose in parsing. A 404 is a response, not a failure. Two
// Set-Cookie lines become "a=1, b=2" under one name. A 100 Continue leaves no trace of its status,
// reason or headers. Without a Content-Length the HTTP/1.0 body runs until the connection closes.
TEST_F(RequestTest, ResponseCarriesStatusReasonHeadersAndBody) {
  struct Case {
    const char* name;
    std::string wire;
    uint16_t status;
    Http::Version version;
    std::string reason, body;
    std::map<std::string, std::string> headers;  // looked up without regard to case
  } const cases[] = {
      {"created",
       "HTTP/1.1 201 Created\r\nContent-Length: 5\r\nX-Thing: a\r\n\r\nhello",
       201,
       Http::Version::Http11,
       "Created",
       "hello",
       {{"x-thing", "a"}, {"Content-Length", "5"}}},
      {"error status is still a response",
       HttpResponse(404, "x"),
       404,
       Http::Version::Http11,
       "Status",
       "x",
       {}},
      {"repeated field",
       "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\n"
       "Content-Length: 0\r\n\r\n",
       200,
       Http::Version::Http11,
       "OK",
       "",
       {{"set-cookie", "a=1, b=2"}}},
      {"interim response dropped",
       "HTTP/1.1 100 Continue\r\nX-Early: 1\r\n\r\n"
       "HTTP/1.1 200 Fine\r\nContent-Length: 2\r\n\r\nok",
       200,
       Http::Version::Http11,
       "Fine",
       "ok",
       {}},
      {"http 1.0 until close",
       "HTTP/1.0 200 OK\r\nX-Old: yes\r\n\r\nold",
       200,
       Http::Version::Http10,
       "OK",
       "old",
       {{"x-old", "yes"}}},
  };
  StartClient();
  SessionPtr session = CreateSession();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The handler captures its own copy of the bytes, so it does not depend on the case table.
    std::string wire = c.wire;
    RawServer server([wire](Peer& connection) {
      // Answers only after a whole request was read, so the reply cannot overtake the request.
      if (connection.ReadRequest()) connection.Write(wire);
    });
    Outcome outcome = Send(*session, MakeRequest(Method::Get, server.Port(), "/r"));
    ASSERT_FALSE(outcome.error.IsFailure()) << Message(outcome.error);
    // An ASSERT, because everything below dereferences the response.
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->GetStatusCode(), c.status);
    EXPECT_EQ(outcome.response->GetVersion(), c.version);
    EXPECT_EQ(outcome.response->GetReason(), c.reason);
    EXPECT_EQ(BodyText(*outcome.response), c.body);
    std::string value;
    // Only the interim response carries X-Early, so finding it would mean that headers of the 100
    // were merged into the final ones. The other cases pass trivially.
    EXPECT_FALSE(outcome.response->GetHeaders().Get("X-Early", value));
    for (const auto& field : c.headers) {
      // Cleared so that a value left from the previous lookup cannot satisfy the comparison.
      value.clear();
      // Names are looked up in a different case from the wire in places: "x-thing" must find
      // X-Thing.
      EXPECT_TRUE(outcome.response->GetHeaders().Get(field.first, value)) << field.first;
      EXPECT_EQ(value, field.second) << field.first;
    }
  }
}

TEST_F(RequestTest, EmptyResponseBodyHasNoData) {
  StartClient();
  RawServer server(Answer(HttpResponse(204, "")));
  SessionPtr session = CreateSession();
  Outcome outcome = Send(*session, MakeRequest(Method::Get, server.Port(), "/"));
  ASSERT_TRUE(outcome.response);
  // A 204 still has a body object: callers get a buffered body of size 0 rather than a null
  // pointer.
  ASSERT_NE(outcome.response->GetBody(), nullptr);
  EXPECT_TRUE(outcome.response->GetBody()->IsBuffered());
  EXPECT_EQ(outcome.response->GetBody()->Size(), 0u);
  // Null and not a pointer to zero bytes, so code that reads a body must look at its size first,
  // as BodyText does.
  EXPECT_EQ(outcome.response->GetBody()->Data(UINT32_MAX), nullptr);
}

}  // namespace
}  // namespace HttpTest
