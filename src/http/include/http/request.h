// The request interface that the HTTP library reads, with method and version codes.
#ifndef HTTP_HTTP_REQUEST_H
#define HTTP_HTTP_REQUEST_H

#include <cstdint>
#include <memory>
#include <string>

#include "account_server/non_copyable.h"
#include "body.h"
#include "headers.h"
#include "uri.h"

namespace Http {

// The values are fixed: they index the method names of the request line.
enum class Method : uint8_t {
  Get = 0,
  Head = 1,
  Post = 2,
  Put = 3,
  Delete = 4,
  Mkcol = 5,
  Copy = 6,
  Move = 7,
  Options = 8,
  Propfind = 9,
  Proppatch = 10,
  Lock = 11,
  Unlock = 12,
  Trace = 13,
  Connect = 14,
  Patch = 15,
};

enum class Version : uint8_t {
  Http10 = 1,
  Http11 = 2,
};

class Request : private Common::NonCopyable {
 public:
  virtual int64_t GetId() const = 0;
  virtual void SetId(int64_t id) = 0;
  virtual std::string GetText() const = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual Version GetVersion() const = 0;
  virtual void SetVersion(Version version) = 0;
  virtual Method GetMethod() const = 0;
  virtual void SetMethod(Method method) = 0;
  // The read-only pair.
  virtual const Uri& GetUri() const = 0;
  virtual const Headers& GetHeaders() const = 0;
  // The modifiable pair: the same two objects.
  virtual Uri& GetUri() = 0;
  virtual Headers& GetHeaders() = 0;
  // Never null.
  virtual Body& GetBody() const = 0;
  // Takes body over (an empty holder gets a new empty chain body first) and empties
  // the holder; the previous body is destroyed unless it is the same object.
  virtual void SetBody(std::unique_ptr<Body>& body) = 0;
};

}  // namespace Http

#endif  // HTTP_HTTP_REQUEST_H
