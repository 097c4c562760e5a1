// The disease base in memory: the records of the data file laid end to end as one stream of
// single-byte cells, each record closed by ";", the rest filled with the end mark.
#pragma once

#include <array>
#include <cstddef>  // std::size_t
#include <cstdint>  // std::int32_t
#include <cstdlib>  // std::calloc, std::malloc, std::free
#include <memory>   // std::unique_ptr
#include <new>      // std::bad_alloc

namespace maladies {

inline constexpr std::int32_t kStoreRows = 6500;
inline constexpr std::int32_t kStoreColumns = 100;
inline constexpr std::size_t kStoreCells = std::size_t{kStoreRows} * kStoreColumns;

// Fills the store after the last record; a record never starts with it ("§" in Windows-1252).
inline constexpr char EndMark = '\xA7';

// A cell as (row, column), both from 1. Rows only wrap the stream: a record may start in one
// row and end in the next.
struct StorePosition {
  std::int32_t row = 0;
  std::int32_t column = 0;

  friend bool operator==(const StorePosition&, const StorePosition&) = default;
};

// The next cell in the stream. The row is not bounded here: the store decides what lies beyond.
constexpr StorePosition Advance(StorePosition position) {
  if (position.column >= kStoreColumns) return {position.row + 1, 1};
  return {position.row, position.column + 1};
}

constexpr bool IsInStore(StorePosition position) {
  return position.row >= 1 && position.row <= kStoreRows && position.column >= 1 &&
         position.column <= kStoreColumns;
}

// The index of a cell of the store in the stream, from 0.
constexpr std::size_t CellIndex(StorePosition position) {
  return static_cast<std::size_t>(position.row - 1) * kStoreColumns +
         static_cast<std::size_t>(position.column - 1);
}

constexpr StorePosition PositionOfCell(std::size_t index) {
  return {static_cast<std::int32_t>(index / kStoreColumns) + 1,
          static_cast<std::int32_t>(index % kStoreColumns) + 1};
}

// 650,000 cells in one block, all 0 until the first load. Nothing reads or writes outside it:
// a position beyond its last cell reads as the end mark and takes no write. The cells live on
// the heap so that a load can build a whole new base aside and then take its place by a swap,
// not a copy.
class DiseaseStore {
 public:
  using Cells = std::array<char, kStoreCells>;

  // For a store whose every cell is about to be written: its cells are left as they come.
  struct Uninitialised {};

  DiseaseStore() : cells_(Allocate(Zeroed::Yes)) {}
  explicit DiseaseStore(Uninitialised) : cells_(Allocate(Zeroed::No)) {}
  DiseaseStore(const DiseaseStore& other) : cells_(Allocate(Zeroed::No)) {
    *cells_ = *other.cells_;
  }
  DiseaseStore& operator=(const DiseaseStore& other) {
    if (this != &other) *cells_ = *other.cells_;
    return *this;
  }
  // No move: a moved-from store would have no cells. swap exchanges two whole bases instead.
  friend void swap(DiseaseStore& a, DiseaseStore& b) noexcept { a.cells_.swap(b.cells_); }

  char Read(StorePosition position) const {
    return IsInStore(position) ? (*cells_)[CellIndex(position)] : EndMark;
  }

  void Write(StorePosition position, char byte) {
    if (IsInStore(position)) (*cells_)[CellIndex(position)] = byte;
  }

  // Writes the end mark from this cell to the last one; a position outside the store fills
  // nothing.
  void FillFrom(StorePosition position);

  const Cells& cells() const { return *cells_; }
  Cells& cells() { return *cells_; }

 private:
  struct Free {
    void operator()(Cells* cells) const { std::free(cells); }
  };
  enum class Zeroed : bool { No, Yes };

  // The zeroed cells come from calloc, whose fresh pages the system gives already zero: a store
  // that is never loaded, or only replaced by a load, never costs its 650 KB of memory.
  static std::unique_ptr<Cells, Free> Allocate(Zeroed zeroed) {
    void* cells =
        zeroed == Zeroed::Yes ? std::calloc(1, sizeof(Cells)) : std::malloc(sizeof(Cells));
    if (cells == nullptr) throw std::bad_alloc();
    return std::unique_ptr<Cells, Free>(static_cast<Cells*>(cells));
  }

  std::unique_ptr<Cells, Free> cells_;
};

}  // namespace maladies
