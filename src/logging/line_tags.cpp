// Logging_BuildLineTag and the table of texts behind the tags: word 0 numbers the
// file, word 1 the function (0 for none), word 2 is the line.
#include "line_tags.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "no_destructor.h"

namespace Logging {
namespace {

// Texts have static storage, so the table keeps their addresses only.
class TextTable {
 public:
  uint32_t Number(const char* text) {
    if (text == nullptr) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    auto [entry, added] = numbers_.emplace(text, static_cast<uint32_t>(texts_.size() + 1));
    if (added) texts_.push_back(text);
    return entry->second;
  }

  const char* Text(uint32_t number) {
    std::lock_guard<std::mutex> lock(mutex_);
    return number == 0 || number > texts_.size() ? nullptr : texts_[number - 1];
  }

 private:
  std::mutex mutex_;
  std::unordered_map<const char*, uint32_t> numbers_;
  std::vector<const char*> texts_;
};

TextTable& Table() {
  static NoDestructor<TextTable> table;
  return *table;
}

}  // namespace

Place DecodeLineTag(const Logging_LineTag& tag) {
  return Place{Table().Text(tag.words[0]), Table().Text(tag.words[1]),
               static_cast<int32_t>(tag.words[2])};
}

}  // namespace Logging

LOGGING_API Logging_LineTag Logging_BuildLineTag(const char* file, const char* function,
                                                 int32_t line) {
  Logging::TextTable& table = Logging::Table();
  return Logging_LineTag{{table.Number(file), table.Number(function), static_cast<uint32_t>(line)}};
}
