#include "search/console.h"

#include <algorithm>  // std::max
#include <utility>    // std::move, std::exchange

namespace maladies {

void Console::Grow(std::size_t bytes) {
  // A console that forgets what it flushed holds only what waits; one that keeps it, everything.
  const std::size_t size = static_cast<std::size_t>(end_ - storage_.get());
  const std::size_t flushed = static_cast<std::size_t>(begin_ - storage_.get());
  const std::size_t least = keeping_ == Keeping::Everything ? kKeepingRoom : kRoom;
  std::size_t room;
  std::unique_ptr<char[]> storage;
  if (size == 0 && spare_.room > bytes) {
    storage = std::move(spare_.bytes);
    room = std::exchange(spare_.room, 0);
  } else {
    room = std::max(least, 2 * (size + bytes));
    storage = std::make_unique_for_overwrite<char[]>(room);
    if (size > 0) std::memcpy(storage.get(), storage_.get(), size);
  }
  storage_ = std::move(storage);
  begin_ = storage_.get() + flushed;
  end_ = storage_.get() + size;
  limit_ = storage_.get() + room;
  SetFlushAt();
}

void Console::Flush() {
  if (end_ == begin_) {
    Resume();
    return;
  }
  const std::string_view bytes(begin_, static_cast<std::size_t>(end_ - begin_));
  // Taken off first: should the output throw, the same bytes are not written again.
  if (keeping_ == Keeping::Everything) {
    begin_ = end_;
  } else {
    end_ = begin_;
  }
  SetFlushAt();
  Emit(bytes);
}

void Console::ForgetKept() {
  const std::size_t waiting = static_cast<std::size_t>(end_ - begin_);
  if (waiting > 0) std::memmove(storage_.get(), begin_, waiting);
  begin_ = storage_.get();
  end_ = begin_ + waiting;
  SetFlushAt();
}

Console::Storage Console::TakeStorage() {
  const auto room = static_cast<std::size_t>(limit_ - storage_.get());
  Storage taken{std::move(storage_), room};
  begin_ = end_ = limit_ = flushAt_ = nullptr;
  return taken;
}

void Console::GiveBack(Storage storage) {
  // Only one of the usual size: a storage made for a huge line would hold its pages for ever.
  if (storage.bytes && storage.room == kRoom && spare_.room == 0) spare_ = std::move(storage);
}

}  // namespace maladies
