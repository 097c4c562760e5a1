// The blocks a console's writer thread has yet to write, in order: for FdConsole alone.
#pragma once

#include <cstddef>  // std::size_t
#include <deque>
#include <string>
#include <string_view>

#include "search/console.h"

namespace maladies {

// A block handed to the writer: the console's own storage, or the text it was converted into,
// moved and never copied.
struct Block {
  Console::Storage storage;
  std::string text;
  std::string_view rest;  // what is left to write, inside storage or text
};

// Only the writer takes bytes off the front; a block does not move while others are added behind
// it, so the writer may write the front without the lock.
class BlockQueue {
 public:
  bool empty() const { return blocks_.empty(); }
  std::size_t bytes() const { return bytes_; }  // all that waits
  std::string_view front() const { return blocks_.front().rest; }

  void Push(Block block);
  // Takes `count` bytes written off the front. When that ends the block, gives its storage,
  // which the console may write into again.
  Console::Storage Wrote(std::size_t count);
  // Forgets every block; gives the bytes they held.
  std::size_t Drop();

 private:
  std::deque<Block> blocks_;
  std::size_t bytes_ = 0;
};

}  // namespace maladies
