/*
 * Keeps the waiting blocks in order beside a running byte total, which Push raises, Wrote lowers
 * and Drop returns to zero.
 */
#include "console/block_queue.h"

#include <utility>  // std::move, std::exchange

namespace maladies {

void BlockQueue::Push(Block block) {
  bytes_ += block.rest.size();
  blocks_.push_back(std::move(block));
}

// Needs a non-empty queue and a count no larger than front().
Console::Storage BlockQueue::Wrote(std::size_t count) {
  Block& block = blocks_.front();
  block.rest.remove_prefix(count);
  bytes_ -= count;
  if (!block.rest.empty()) return {};
  Console::Storage storage = std::move(block.storage);
  blocks_.pop_front();
  return storage;
}

std::size_t BlockQueue::Drop() {
  blocks_.clear();
  return std::exchange(bytes_, 0);
}

}  // namespace maladies
