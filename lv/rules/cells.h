// Cell and sector arithmetic: the one way the library and lvserver turn
// coordinates into cells and cells into sectors.
#pragma once

#include <cstdint>

namespace lv {

// Cell of a coordinate: divided by 1000 rounding toward negative infinity,
// computed the way the protocol's clients always have (single precision,
// reduced to 16 bits) so cell numbers agree with theirs even where exact
// arithmetic would differ (from about 10,773,000 units out). The offset is
// taken in 64 bits so the most negative coordinates do not overflow.
inline int CellOfCoordinate(int c) {
  const float scaled = static_cast<float>(c < 0 ? static_cast<int64_t>(c) - 999 : c) * 0.001f;
  return static_cast<int16_t>(static_cast<int>(scaled));
}

// Sector s holds cells 8s-4 to 8s+3.
inline int SectorOfCell(int cell) { return cell >= 0 ? (cell + 4) / 8 : (cell - 3) / 8; }

}  // namespace lv
