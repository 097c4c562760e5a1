/*
 * Overwrites the tail of the store with the end mark, from a given cell on.
 */
#include "base/store.h"

#include <algorithm>  // std::fill

namespace maladies {

void DiseaseStore::FillFrom(StorePosition position) {
  if (!IsInStore(position)) return;
  std::fill(cells_->begin() + static_cast<std::ptrdiff_t>(CellIndex(position)), cells_->end(),
            EndMark);
}

}  // namespace maladies
