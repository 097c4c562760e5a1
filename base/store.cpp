#include "base/store.h"

#include <algorithm>  // std::fill

namespace maladies {

void DiseaseStore::FillFrom(StorePosition position) {
  if (position.row < 1 || position.row > kStoreRows) return;
  // A column outside 1..100 still means "this row from there on", clamped to the row.
  const std::int32_t column = std::clamp(position.column, 1, kStoreColumns + 1);
  const std::size_t first = static_cast<std::size_t>(position.row - 1) * kStoreColumns +
                            static_cast<std::size_t>(column - 1);
  std::fill(cells_.begin() + static_cast<std::ptrdiff_t>(first), cells_.end(), EndMark);
}

}  // namespace maladies
