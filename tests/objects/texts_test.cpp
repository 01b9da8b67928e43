// The pure rules of the cache: cell and sector arithmetic, the names that
// actions give their objects, the safe form of inserted values and the
// location text of an object.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "lv.h"
#include "objects/action_text.h"
#include "objects/cell_math.h"
#include "objects/property.h"

using corvane::CellOfCoordinate;
using corvane::SectorOfCell;

// CellOfCoordinate floors the coordinate divided by 1000, so negative coordinates round down
// rather than toward zero. For example, -1001 becomes -2, while -1000 is exactly -1. At the ends,
// INT_MIN (-2147483648) becomes -2147484, and INT_MIN + 999 (-2147482649) becomes -2147483.
TEST(CellMath, CoordinatesFallIntoTheCellBelowThem) {
  struct Case {
    int coordinate, cell;
  } cases[] = {
      {0, 0},        {999, 0},       {1000, 1},      {-1, -1},          {-999, -1},
      {-1000, -1},   {-1001, -2},    {-2000, -2},    {-2001, -3},       {123456, 123},
      {INT_MAX, 2147483}, {INT_MIN, -2147484}, {INT_MIN + 999, -2147483},
  };
  for (const Case& c : cases) EXPECT_EQ(CellOfCoordinate(c.coordinate), c.cell) << c.coordinate;
}

// The cases match floor((cell + 4) / 8), so cells -4 through 3 form sector 0. For example, 4 gives
// 8/8 = 1, and -5 gives floor(-1/8) = -1.
TEST(CellMath, SectorsHoldEightCellsAndAgreeWithTheLibrary) {
  struct Case {
    int cell, sector;
  } cases[] = {{0, 0}, {3, 0}, {4, 1}, {11, 1}, {12, 2}, {-1, 0}, {-4, 0}, {-5, -1}, {-12, -1}, {-13, -2}};
  for (const Case& c : cases) EXPECT_EQ(SectorOfCell(c.cell), c.sector) << c.cell;
  // The sweep and the two extreme cells from the coordinate test must agree with the library's own
  // lv_sector_from_cell. Cell 2147483 lies in sector 268435, whose first coordinate is 2147476000;
  // the sector's far edge, 2147484000, is larger than INT_MAX.
  for (int cell = -100; cell <= 100; ++cell) EXPECT_EQ(SectorOfCell(cell), lv_sector_from_cell(cell)) << cell;
  for (int cell : {2147483, -2147484}) EXPECT_EQ(SectorOfCell(cell), lv_sector_from_cell(cell)) << cell;
  // A sector's square reaches past 32 bits at the end of the range.
  EXPECT_EQ(corvane::SectorStart(SectorOfCell(2147483)) + 8000, 2147484000LL);
}

// The cases expect the first word of each semicolon-separated part to act as its trigger, so a
// leading "name" is never read as the command. That is why "name door" gives nothing while "name
// name x" gives x. Among later words, the one after the last "name" wins; commas, tabs and line
// breaks all separate words, and "name" with no following word gives nothing.
TEST(ActionText, NamesComeFromTheWordAfterName) {
  struct Case {
    const char* action;
    std::optional<std::string> name;
  } cases[] = {
      {"create name door, solid off", "door"},
      {"create name door", "door"},
      {"create NAME Gate", "Gate"},
      {"create name a, name b", "b"},
      {"create\tname\r\nlamp", "lamp"},
      {"create name post,solid off", "post"},
      {"create color red;name lamp", std::nullopt},
      {"create color red; name lamp", std::nullopt},
      {"create sign; activate name x", "x"},
      {"name door", std::nullopt},
      {"create name", std::nullopt},
      {"create sign name", std::nullopt},
      {"name name x", "x"},
      {"", std::nullopt},
      {"create solid off, visible on", std::nullopt},
      {"create name cart, move 0 0 0", "cart"},
  };
  for (const Case& c : cases) EXPECT_EQ(corvane::ObjectNameFromAction(c.action), c.name) << c.action;
}

// The value is cut at its first semicolon, comma or line break, so it cannot start a further
// command. Plain spaces are kept, and an empty result stays empty.
TEST(ActionText, InsertedValuesStayOneArgument) {
  struct Case {
    const char* text;
    const char* safe;
  } cases[] = {
      {"http://music.example/song.mid", "http://music.example/song.mid"},
      {"song.mid; activate teleport far", "song.mid"},
      {"song.mid, visible off", "song.mid"},
      {"song.mid\r\ncreate solid off", "song.mid"},
      {"song.mid\nx", "song.mid"},
      {"my song.mid", "my song.mid"},
      {"", ""},
      {";", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(corvane::SafeActionArgument(c.text), c.safe) << c.text;
}

// The cases show negative x printed as east and negative z as south, with zero z shown as S and
// zero x as E. The short form drops the fraction (5678 becomes 5S), y appears in thousandths with
// an "a", and yaw in tenths is truncated (905 becomes 90). INT_MIN prints as 2147483.648 without
// overflowing.
TEST(LocationText, ShortAndLongForms) {
  // One object is reused across all cases, so every case sets all four fields it reads.
  corvane::CLVObject o;
  struct Case {
    int x, y, z, yaw;
    const char* shortText;
    const char* longText;
  } cases[] = {
      {-50000, 500, 40000, 1800, "40N 50E", "40.000N 50.000E 0.500a 180"},
      {1234, 0, -5678, 905, "5S 1W", "5.678S 1.234W 0.000a 90"},
      {0, -500, 0, 0, "0S 0E", "0.000S 0.000E -0.500a 0"},
      {INT_MIN, 0, INT_MIN, 0, "2147483S 2147483E", "2147483.648S 2147483.648E 0.000a 0"},
  };
  for (const Case& c : cases) {
    o.x = c.x;
    o.y = c.y;
    o.z = c.z;
    o.yaw = c.yaw;
    EXPECT_EQ(corvane::CLVProperty::LocationText(o, true), c.shortText);
    EXPECT_EQ(corvane::CLVProperty::LocationText(o, false), c.longText);
  }
}
