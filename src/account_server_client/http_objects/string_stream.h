// A text stream written with printf formats, and its growing in-memory form that
// the request line is built in.
#ifndef ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_STRING_STREAM_H
#define ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_STRING_STREAM_H

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "account_server/non_copyable.h"

namespace AccountServer {

class StringStream : private Common::NonCopyable {
 public:
  // Appends the formatted text.
  __attribute__((format(printf, 2, 3))) virtual void Printf(const char* format, ...) = 0;
  // The text written so far, up to its first NUL byte.
  virtual std::string GetString() const = 0;
};

// Starts with room for Capacity characters and grows to twice the capacity plus
// one as often as a piece needs, so that no text is ever cut.
template <uint32_t Capacity>
class BufferedStringStream : public StringStream {
 public:
  BufferedStringStream() : data_(new char[Capacity + 1]) { data_[0] = 0; }

  // A piece that the C library cannot format (an encoding failure) appends
  // nothing; FormatFailed() tells of it.
  __attribute__((format(printf, 2, 3))) void Printf(const char* format, ...) override {
    va_list values;
    va_start(values, format);
    Append(format, values);
    va_end(values);
  }

  std::string GetString() const override { return std::string(data_.get()); }

  uint32_t GetCapacity() const { return capacity_; }
  uint32_t GetLength() const { return length_; }
  bool FormatFailed() const { return formatFailed_; }

 private:
  void Append(const char* format, va_list values) {
    for (;;) {
      const uint32_t remaining = capacity_ - length_;
      va_list copy;
      va_copy(copy, values);
      const int written = std::vsnprintf(data_.get() + length_, remaining + 1, format, copy);
      va_end(copy);
      if (written < 0) {
        // Growing cannot cure a formatting failure; keep the text as it was.
        data_[length_] = 0;
        formatFailed_ = true;
        return;
      }
      if (static_cast<uint32_t>(written) <= remaining) {
        length_ += static_cast<uint32_t>(written);
        return;
      }
      Grow();
    }
  }

  void Grow() {
    const uint32_t capacity = 2 * capacity_ + 1;
    std::unique_ptr<char[]> data(new char[capacity + 1]);
    std::memcpy(data.get(), data_.get(), length_);
    data[length_] = 0;
    data_ = std::move(data);
    capacity_ = capacity;
  }

  uint32_t capacity_ = Capacity;
  uint32_t length_ = 0;
  std::unique_ptr<char[]> data_;
  bool formatFailed_ = false;
};

}  // namespace AccountServer

#endif  // ACCOUNT_SERVER_CLIENT_HTTP_OBJECTS_STRING_STREAM_H
