#include "search/console.h"

#include <algorithm>  // std::max

namespace maladies {

void Console::Grow(std::size_t bytes) {
  const std::size_t size = static_cast<std::size_t>(end_ - storage_.get());
  const std::size_t room = std::max(kRoom, 2 * (size + bytes));
  auto storage = std::make_unique_for_overwrite<char[]>(room);
  if (size > 0) std::memcpy(storage.get(), storage_.get(), size);
  storage_ = std::move(storage);
  end_ = storage_.get() + size;
  limit_ = storage_.get() + room;
  flushAt_ = storage_.get() + kFlushThreshold;
}

void Console::Flush() {
  if (end_ == storage_.get()) return;
  const std::string_view bytes(storage_.get(), static_cast<std::size_t>(end_ - storage_.get()));
  // Emptied first: should the output throw, the same bytes are not written again.
  end_ = storage_.get();
  Emit(bytes);
}

void StringConsole::Emit(std::string_view bytes) {
  // A counting pass over a full base writes about 3 MB: room for it from the start, so the text
  // is copied only once; pages it does not use are never touched.
  if (text_.empty()) text_.reserve(std::max(bytes.size(), std::size_t{4} << 20));
  text_.append(bytes);
}

}  // namespace maladies
