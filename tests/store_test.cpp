/*
 * Pins down how the disease base behaves as a grid of cells addressed by a 1-based row and column,
 * and as one stream when positions are stepped through Advance. Outside the grid a read gives
 * EndMark and a write is dropped, so the position that Advance returns past the last cell can
 * still be read. Each test that needs a store makes its own, and counts over cells() check that no
 * other cell changed.
 */
#include "base/store.h"

#include <gtest/gtest.h>

#include <algorithm>  // std::all_of, std::count
#include <memory>

namespace maladies {
namespace {

TEST(StoreTest, AdvanceWrapsAtTheLastColumnOnly) {
  EXPECT_EQ(Advance({7, 99}), (StorePosition{7, 100}));
  EXPECT_EQ(Advance({7, 100}), (StorePosition{8, 1}));
  EXPECT_EQ(Advance({kStoreRows, 100}), (StorePosition{kStoreRows + 1, 1}));
}

TEST(StoreTest, StartsAllZeroAndReadsEndMarkOutside) {
  const auto store = std::make_unique<DiseaseStore>();
  EXPECT_TRUE(std::all_of(store->cells().begin(), store->cells().end(),
                          [](char cell) { return cell == 0; }));
  EXPECT_EQ(store->Read({1, 1}), 0);
  // Row 0, the row after the last, column 0 and column 101: one step past each of the four edges.
  for (const StorePosition outside : {StorePosition{0, 0}, StorePosition{kStoreRows + 1, 1},
                                      StorePosition{1, 0}, StorePosition{1, 101}}) {
    EXPECT_EQ(store->Read(outside), EndMark);
  }
}

TEST(StoreTest, WritesOutsideAreDropped) {
  const auto store = std::make_unique<DiseaseStore>();
  store->Write({kStoreRows + 1, 1}, 'x');
  store->Write({0, 5}, 'x');
  EXPECT_EQ(std::count(store->cells().begin(), store->cells().end(), 'x'), 0);
}

TEST(StoreTest, FillFromARowStartCoversThatRowAndAllLater) {
  const auto store = std::make_unique<DiseaseStore>();
  store->FillFrom({3, 1});
  EXPECT_EQ(store->Read({2, 100}), 0);
  EXPECT_EQ(store->Read({3, 1}), EndMark);
  // Rows 1 and 2 stay zero, hence the two rows of columns taken off the total.
  EXPECT_EQ(std::count(store->cells().begin(), store->cells().end(), EndMark),
            static_cast<long>(kStoreCells - 2 * kStoreColumns));
}

TEST(StoreTest, FillFromTheLastCellSetsItAlone) {
  const auto store = std::make_unique<DiseaseStore>();
  store->FillFrom({kStoreRows, 100});
  EXPECT_EQ(store->Read({kStoreRows, 100}), EndMark);
  EXPECT_EQ(std::count(store->cells().begin(), store->cells().end(), EndMark), 1);
  store->FillFrom({kStoreRows + 1, 1});
  EXPECT_EQ(std::count(store->cells().begin(), store->cells().end(), EndMark), 1);
}

TEST(StoreTest, ARecordWrittenAcrossRowsWrapsTheStream) {
  const auto store = std::make_unique<DiseaseStore>();
  StorePosition position{1, 60};
  StorePosition last{};
  for (int i = 0; i < 150; ++i) {
    store->Write(position, i == 149 ? ';' : 'A');
    last = position;
    position = Advance(position);
  }
  // From column 60, row 1 takes 41 characters and row 2 takes 100; the 9 left of the 150 end at
  // column 9 of row 3.
  EXPECT_EQ(last, (StorePosition{3, 9}));
  EXPECT_EQ(store->Read({3, 9}), ';');
  EXPECT_EQ(store->Read({2, 1}), 'A');
}

TEST(StoreTest, ACopyHasCellsOfItsOwnAndSwapExchangesWholeBases) {
  auto first = std::make_unique<DiseaseStore>();
  first->Write({1, 1}, 'a');
  auto second = std::make_unique<DiseaseStore>(*first);
  second->Write({1, 1}, 'b');
  EXPECT_EQ(first->Read({1, 1}), 'a');
  *first = *second;
  second->Write({1, 1}, 'c');
  EXPECT_EQ(first->Read({1, 1}), 'b');
  // The address of the cells must move with the swap, which shows that the storage changed hands.
  const char* const cells = second->cells().data();
  swap(*first, *second);
  EXPECT_EQ(first->Read({1, 1}), 'c');
  EXPECT_EQ(second->Read({1, 1}), 'b');
  EXPECT_EQ(first->cells().data(), cells);  // no copy of 650,000 cells
}

}  // namespace
}  // namespace maladies
