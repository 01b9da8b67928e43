// Cell and sector arithmetic shared by the object operations and their tests.
#pragma once

#include <cstdint>

namespace lv {

// Cell of a coordinate: divided by 1000 rounding toward negative infinity,
// computed the way the protocol's clients always have (single precision,
// reduced to 16 bits) so cell numbers agree with theirs.
inline int CellOfCoordinate(int c) {
  const float scaled = static_cast<float>(c < 0 ? c - 999 : c) * 0.001f;
  return static_cast<int16_t>(static_cast<int>(scaled));
}

// Sector s holds cells 8s-4 to 8s+3.
inline int SectorOfCell(int cell) { return cell >= 0 ? (cell + 4) / 8 : (cell - 3) / 8; }

}  // namespace lv
