// The map model: marks, the world box, screen positions and the
// description line, in 64-bit arithmetic.
#include <gtest/gtest.h>

#include <climits>

#include "objects/cell_math.h"
#include "objects/map_model.h"

using corvane::CLVMap;
using corvane::CMapRect;
using corvane::MarkKind;

// An empty map has nothing to draw and an empty description. One dot makes the next paint draw.
// Description is read after that paint, and ClearMarks turns drawing off again but leaves the text
// the last paint produced with marks.
TEST(MapModel, NoMarksDrawNothingAndKeepTheDescription) {
  CLVMap map;
  EXPECT_FALSE(map.BeginPaint().drawMarks);
  EXPECT_EQ(map.Description(), "");
  map.AddPointMark(MarkKind::kDot, "", 1500, -2500, 0, nullptr);
  ASSERT_TRUE(map.BeginPaint().drawMarks);
  const std::string before = map.Description();
  map.ClearMarks();
  EXPECT_FALSE(map.BeginPaint().drawMarks);
  EXPECT_EQ(map.Description(), before);
}

// One 1000 x 1000 rectangle gives a box widened by one unit on every side, -1 to 1001, so its 1002
// units match the 1002-pixel client one to one.
TEST(MapModel, OneCellFillsTheWholeClientArea) {
  CLVMap map;
  map.AddMark(MarkKind::kRectangle, "", 0, 0, 1000, 1000, corvane::kMapCellColour, nullptr);
  corvane::CMapPaint paint = map.BeginPaint();
  EXPECT_TRUE(paint.drawMarks);
  EXPECT_TRUE(paint.fillBackground) << "a new box clears the background";
  EXPECT_EQ(map.Box(), (corvane::CMapBox{-1, -1, 1001, 1001}));
  const CMapRect client{0, 0, 1002, 1002};
  // Larger X to the left, larger Z upwards.
  EXPECT_EQ(map.ToScreen(-1, -1, client).x, 1002);
  EXPECT_EQ(map.ToScreen(-1, -1, client).y, 1002);
  EXPECT_EQ(map.ToScreen(1001, 1001, client).x, 0);
  EXPECT_EQ(map.ToScreen(1001, 1001, client).y, 0);
  EXPECT_EQ(map.ToScreen(500, 500, client).x, 501);
  // The centre (500, 500) prints as 0.500 on each axis. The range of 1002 units prints as 10m, the
  // 10.02 cut down to whole metres, matching 4294968002 to 42949680m below.
  EXPECT_EQ(map.Description(), "Map Center: 0.500N 0.500W    Map Range: 10m x 10m");
  // The same box again needs no fresh background.
  EXPECT_FALSE(map.BeginPaint().fillBackground);
}

// Sector squares at the cells of INT_MIN and INT_MAX stretch the box beyond 32 bits. Screen
// mapping and the description must still come out in range and unwrapped.
TEST(MapModel, DescriptionAndScreenAtTheEndsOfTheWorld) {
  CLVMap map;
  const std::int32_t east = corvane::SectorOfCell(corvane::CellOfCoordinate(INT_MIN));
  const std::int32_t west = corvane::SectorOfCell(corvane::CellOfCoordinate(INT_MAX));
  // Two sector squares whose sides lie outside 32 bits.
  map.AddMark(MarkKind::kRectangle, "", corvane::SectorStart(east), corvane::SectorStart(east),
              corvane::SectorStart(east) + 8000, corvane::SectorStart(east) + 8000, 0, nullptr);
  map.AddMark(MarkKind::kRectangle, "", corvane::SectorStart(west), corvane::SectorStart(west),
              corvane::SectorStart(west) + 8000, corvane::SectorStart(west) + 8000, 0, nullptr);
  map.BeginPaint();
  EXPECT_LT(map.Box().left, static_cast<std::int64_t>(INT_MIN));
  EXPECT_GT(map.Box().right, static_cast<std::int64_t>(INT_MAX));
  const CMapRect client{0, 0, 4000, 3000};
  // The box's left edge, 0 and its right edge each land inside the 4000 x 3000 client.
  for (std::int64_t x : {map.Box().left, std::int64_t{0}, map.Box().right}) {
    corvane::CMapPoint p = map.ToScreen(x, x, client);
    EXPECT_GE(p.x, 0);
    EXPECT_LE(p.x, 4000);
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.y, 3000);
  }
  EXPECT_EQ(map.ToScreen(map.Box().left, map.Box().top, client).x, 4000);
  // 4294968002 units from edge to edge, in metres.
  EXPECT_EQ(map.Description(), "Map Center: 0.000N 0.000W    Map Range: 42949680m x 42949680m");
}

// Marks carry a record pointer. RemoveMarks(&first) drops both marks that share it, so only the
// cross labelled "a" is left.
TEST(MapModel, RedrawRequestsAndRemovingARecord) {
  CLVMap map;
  int first = 1, second = 2;
  map.AddPointMark(MarkKind::kDot, "", 0, 0, 0, &first);
  map.AddPointMark(MarkKind::kCross, "a", 10, 10, 0, &second);
  map.AddPointMark(MarkKind::kIcon, "", 20, 20, 0, &first);
  map.RemoveMarks(&first);
  ASSERT_EQ(map.Marks().Count(), 1);
  EXPECT_EQ(map.Marks().Head()->label, "a");
  map.RequestRedraw();
  corvane::CMapPaint paint = map.BeginPaint();
  EXPECT_TRUE(paint.fillBackground);
  EXPECT_FALSE(paint.drawMarks) << "a full redraw only clears this time";
  EXPECT_TRUE(map.BeginPaint().drawMarks);
  // A stale map is refilled by its filler at the next paint.
  int fills = 0;
  map.SetFiller([&](CLVMap& m) {
    ++fills;
    m.ClearMarks();
    m.AddPointMark(MarkKind::kDot, "", 5, 5, 0, nullptr);
  });
  // Two invalidations before one paint run the filler once, and that paint clears the background.
  // A second paint with nothing invalidated leaves the count at one.
  map.Invalidate(false);
  map.Invalidate(true);
  EXPECT_TRUE(map.BeginPaint().fillBackground);
  EXPECT_EQ(fills, 1);
  map.BeginPaint();
  EXPECT_EQ(fills, 1);
}
