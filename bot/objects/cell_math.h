// Cells and sectors of the world's coordinates. A cell is 1000 units
// square, a sector 8 x 8 cells; sector s holds the cells 8s-4 to 8s+3.
// Cell numbers are floor(c / 1000), computed in 64 bits so that the
// coordinates at the ends of the 32-bit range work too.
#pragma once

#include <cstdint>

namespace corvane {

inline constexpr std::int64_t kCellSize = 1000;
inline constexpr std::int64_t kSectorCells = 8;

constexpr std::int32_t CellOfCoordinate(std::int32_t c) {
  const std::int64_t v = c;
  return static_cast<std::int32_t>(v < 0 ? (v - (kCellSize - 1)) / kCellSize : v / kCellSize);
}

// As the library's lv_sector_from_cell; kept here as a constant expression
// so that the cache can use it per object without a call into the library.
constexpr std::int32_t SectorOfCell(std::int32_t cell) {
  const std::int64_t v = cell;
  return static_cast<std::int32_t>(v >= 0 ? (v + 4) / kSectorCells : (v - 3) / kSectorCells);
}

// Bounds in coordinates: a cell from 1000x to 1000x + 1000, a sector from
// 8000s - 4000 to 8000s + 4000 (the ends may lie outside 32 bits).
constexpr std::int64_t CellStart(std::int32_t cell) { return kCellSize * cell; }
constexpr std::int64_t SectorStart(std::int32_t sector) {
  return kSectorCells * kCellSize * sector - kSectorCells * kCellSize / 2;
}

}  // namespace corvane
