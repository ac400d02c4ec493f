/// \file
/// \brief Common::Error: the error value every layer returns, and the record layout it is
/// made of. The HTTP library builds records of its own kinds in the same layout, so
/// this header is shared by the library, the HTTP library and host programs.
///
/// An error value is success (no head record) or a chain of reference-counted
/// records: the head is the outermost failure, each record links to its cause.
/// Records are immutable once shared. Host programs receive error values only in a
/// retry filter (Common::Retry::shouldRetry) and may read, copy and keep them there.
///
/// \par Ownership
/// Each Error value holds one reference to its head record, and each record one to its
/// cause; the last reference frees a record. A copy shares the records, a move takes
/// them over; nothing is ever freed by hand. The class's virtual destructor lives in
/// liblx_supp. A host that uses the class links the library alone (the linker name
/// libaccount_server_client.so, or the CMake target): its link library gives the host
/// that symbol under the library's soname, and the library loads liblx_supp at run time.
///
/// \par Threads
/// The reference counts are atomic and shared records never change, so Error values that
/// share records may be copied, read and destroyed on different threads at once. One
/// Error value is like any other C++ value: it must not be changed (assigned, SetCause)
/// while another thread uses it.
#ifndef ACCOUNT_SERVER_ERROR_H
#define ACCOUNT_SERVER_ERROR_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "account_server/toolchain_check.h"

/// Gives Common::Error default visibility, so that its type information is shared.
#define ACCOUNT_SERVER_VISIBLE [[gnu::visibility("default")]]

namespace Common {

struct ErrorRecord;

/// The operations of one record kind. One table per record kind; the slot order is part
/// of the record format. A host may call the reading slots (message to names) of any
/// record it receives; destroy and clone belong to the reference counting.
struct ErrorRecordOps {
  /// Frees the block.
  void (*destroy)(ErrorRecord* record);
  /// A byte copy of the record with reference count 1 and next null, or null when
  /// memory runs out. Never throws.
  ErrorRecord* (*clone)(const ErrorRecord* record);
  /// Replaces out with the message as UTF-16 (empty when there is none).
  void (*message)(std::u16string& out, const ErrorRecord* record);
  /// The number parameter called name, 0 when there is none.
  uint64_t (*number)(const ErrorRecord* record, const char* name);
  /// The narrow text parameter called name, null when there is none.
  const char* (*text)(const ErrorRecord* record, const char* name);
  /// The UTF-16 text parameter called name, null when there is none.
  const char16_t* (*wideText)(const ErrorRecord* record, const char* name);
  /// The parameter names, comma-separated, no blanks.
  const char* (*names)(const ErrorRecord* record);
};

/// The header every record starts with. 64-bit layout (offsets from the block start):
/// \verbatim
///   0 reference count (int32, atomic)   4 error code (uint32)
///   8 next (pointer)                   16 ops (pointer)
///  24 site code (uint64)               32 file (pointer to static text or null)
///  40 function (pointer or null)       48 line (int32, 0 = none)
///  52 size of the block (uint32)       56 end of the header of the plain kind
/// \endverbatim
/// Kinds with a message keep its text reference (uint64) at kMessageRefOffset. A host
/// reads records (Error::GetHead, then next) and never writes them.
struct ErrorRecord {
  int32_t refs;               ///< changed only by atomic increment and decrement
  uint32_t code;              ///< the error code (account_server/error_codes.h)
  ErrorRecord* next;          ///< the cause, or null
  const ErrorRecordOps* ops;  ///< the kind's operations
  uint64_t site;              ///< the site code, which names the raising place
  const char* file;           ///< the file family (static text), or null
  const char* function;       ///< the raising function (static text), or null
  int32_t line;               ///< the line, 0 for none
  uint32_t size;              ///< the size of the whole block, texts included
};

static_assert(offsetof(ErrorRecord, code) == 4, "record layout");
static_assert(offsetof(ErrorRecord, next) == 8, "record layout");
static_assert(offsetof(ErrorRecord, ops) == 16, "record layout");
static_assert(offsetof(ErrorRecord, site) == 24, "record layout");
static_assert(offsetof(ErrorRecord, file) == 32, "record layout");
static_assert(offsetof(ErrorRecord, function) == 40, "record layout");
static_assert(offsetof(ErrorRecord, line) == 48, "record layout");
static_assert(offsetof(ErrorRecord, size) == 52, "record layout");

/// Size of the plain kind's header (no message field).
constexpr uint32_t kPlainRecordHeaderSize = sizeof(ErrorRecord);
/// The message text reference follows the common header (8 bytes: it may hold an address).
constexpr uint32_t kMessageRefOffset = kPlainRecordHeaderSize;
/// Size of the header of every kind that has a message field.
constexpr uint32_t kMessageRecordHeaderSize = kMessageRefOffset + 8;
static_assert(kPlainRecordHeaderSize == 56 && kMessageRecordHeaderSize == 64, "record layout");

/// A text reference: 0 means absent; a value below the record's size is an offset
/// from the start of the record; any other value is the address of outside text.
/// \param record the record that holds the reference
/// \param ref the reference
/// \return the text, or null when absent
inline const void* ResolveTextRef(const ErrorRecord* record, uint64_t ref) noexcept {
  if (ref == 0) return nullptr;
  if (ref < record->size) return reinterpret_cast<const unsigned char*>(record) + ref;
  return reinterpret_cast<const void*>(static_cast<uintptr_t>(ref));
}

/// The raising site of an error, as the libraries' record-making functions take it (a host
/// makes no records).
struct LineTag {
  uint64_t site;         ///< identifies the raising source line
  const char* file;      ///< static text: the source file as the build records it
  const char* function;  ///< static text
  int32_t line;          ///< the line, 0 for none
};

namespace Detail {
inline void RetainRecord(ErrorRecord* record) noexcept {
  if (record != nullptr) __atomic_add_fetch(&record->refs, 1, __ATOMIC_RELAXED);
}

// Iterative, so that releasing a long chain never recurses; stops at the first
// record that is still held elsewhere.
inline void ReleaseChain(ErrorRecord* record) noexcept {
  while (record != nullptr) {
    if (__atomic_sub_fetch(&record->refs, 1, __ATOMIC_ACQ_REL) != 0) return;
    ErrorRecord* next = record->next;
    record->ops->destroy(record);
    record = next;
  }
}
}  // namespace Detail

/// \brief An error value: success, or a shared chain of error records.
///
/// A failure nobody looks at is a fault: a result is dropped only on purpose. (GCC
/// takes no __attribute__ after a standard attribute, hence the macro's spelling.)
/// A host meets it in a retry filter, where it reads the chain (GetCode, FindCode,
/// GetNext, GetHead) and may copy and keep the value; it makes no records itself.
class [[nodiscard]] ACCOUNT_SERVER_VISIBLE Error {
 public:
  /// Success.
  Error() noexcept = default;
  /// Shares record (takes a reference unless it is null).
  /// \param record a record, or null for success
  explicit Error(ErrorRecord* record) noexcept : head_(record) { Detail::RetainRecord(head_); }

  /// Shares other's records.
  /// \param other the value to share
  Error(const Error& other) noexcept : head_(other.head_) { Detail::RetainRecord(head_); }
  /// Takes other's records over; other becomes success.
  /// \param other the value to take over
  Error(Error&& other) noexcept : head_(other.head_) { other.head_ = nullptr; }
  /// Shares other's records and releases the ones held before.
  /// \param other the value to share
  /// \return this value
  Error& operator=(const Error& other) noexcept { return Assign(other.head_); }
  /// Takes other's records over (other becomes success) and releases the ones held
  /// before.
  /// \param other the value to take over
  /// \return this value
  Error& operator=(Error&& other) noexcept {
    if (this != &other) {
      ErrorRecord* old = head_;
      head_ = other.head_;
      other.head_ = nullptr;
      Detail::ReleaseChain(old);
    }
    return *this;
  }
  /// Shares record (null: success) and releases the records held before.
  /// \param record a record, or null
  /// \return this value
  Error& operator=(ErrorRecord* record) noexcept { return Assign(record); }

  /// Releases the value's reference to its head record.
  ///
  /// The key function: defined in liblx_supp, which owns the class's vtable and
  /// type information.
  virtual ~Error();

  /// The head record's code; 0 for success.
  /// \return the code
  uint32_t GetCode() const noexcept { return head_ == nullptr ? 0 : head_->code; }
  /// Whether the value is a failure (its code is not 0).
  /// \return true for a failure
  bool IsFailure() const noexcept { return GetCode() != 0; }

  /// Makes cause's chain the cause of this value's head, replacing earlier causes.
  /// A shared head is never changed: it is cloned (and when the clone cannot be
  /// made, this value stays as it was). For success, the value becomes cause.
  /// \param cause the chain that becomes the cause (shared, not copied)
  /// \return this value
  Error& SetCause(const Error& cause) noexcept {
    ErrorRecord* added = cause.head_;
    Detail::RetainRecord(added);
    if (head_ == nullptr) {
      head_ = added;
      return *this;
    }
    if (__atomic_load_n(&head_->refs, __ATOMIC_ACQUIRE) == 1) {
      ErrorRecord* old = head_->next;
      head_->next = added;
      Detail::ReleaseChain(old);
      return *this;
    }
    ErrorRecord* clone = head_->ops->clone(head_);
    if (clone == nullptr) {
      Detail::ReleaseChain(added);
      return *this;
    }
    clone->next = added;
    ErrorRecord* old = head_;
    head_ = clone;
    Detail::ReleaseChain(old);
    return *this;
  }

  /// The first record from the head with this code (sharing its tail), or success.
  /// \param code the code to look for
  /// \return the value that starts at that record, or success
  Error FindCode(uint32_t code) const noexcept {
    for (ErrorRecord* record = head_; record != nullptr; record = record->next) {
      if (record->code == code) return Error(record);
    }
    return Error();
  }

  /// The head's cause, or success.
  /// \return the value that starts at the second record
  Error GetNext() const noexcept { return Error(head_ == nullptr ? nullptr : head_->next); }

  /// Read access to the chain, for readers that walk it through the next links; null
  /// for success. The records live as long as this value (or a copy) holds them.
  /// \return the head record, or null
  const ErrorRecord* GetHead() const noexcept { return head_; }

 private:
  Error& Assign(ErrorRecord* record) noexcept {
    Detail::RetainRecord(record);
    ErrorRecord* old = head_;
    head_ = record;
    Detail::ReleaseChain(old);
    return *this;
  }

  ErrorRecord* head_ = nullptr;
};

}  // namespace Common

#endif  // ACCOUNT_SERVER_ERROR_H
