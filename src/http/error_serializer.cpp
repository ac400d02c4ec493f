// HTTP_SerializeError's bytes: the shared serialized-error writer into a vector.
#include "error_serializer.h"

#include "shared/serialized_error_writer.h"

namespace Http {
namespace Library {
namespace {

// Gives the shared writer an Append that grows the caller's vector. It holds only a reference, so
// the vector must outlive the sink.
class VectorSink {
 public:
  explicit VectorSink(std::vector<uint8_t>& out) : out_(out) {}

  void Append(const void* data, uint32_t n) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Null data stands for n zero bytes: n = 4 appends four zeros, and nothing is read through the
    // pointer.
    if (bytes == nullptr) {
      out_.insert(out_.end(), n, 0);
    } else {
      out_.insert(out_.end(), bytes, bytes + n);
    }
  }

 private:
  std::vector<uint8_t>& out_;
};

}  // namespace

std::vector<uint8_t> SerializeError(const Common::Error& error) {
  std::vector<uint8_t> out;
  VectorSink sink(out);
  ErrorFormat::WriteSerializedError(error, sink);
  return out;
}

}  // namespace Library
}  // namespace Http
