// CLVMap: what the map of the object cache shows, without any widget. A
// window that shows the map asks it for the marks, the world box and the
// screen position of each point, and shows its description line.
//
// Marks hold 64-bit world coordinates: the rectangle of a sector near the
// end of the coordinate range reaches past 32 bits, and so does the
// arithmetic that scales world units to pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "config/wlist.h"

namespace corvane {

enum class MarkKind : std::int32_t {
  kNone = -1,
  kDot = 0,        // a 2 x 2 pixel square
  kCross = 1,      // -4 to +4 pixels both ways
  kRectangle = 2,  // outline from (x1, z1) to (x2, z2)
  kIcon = 3,       // the 32 x 32 icon, then the cross
};

// Colours: red in the lowest byte, then green, then blue.
inline constexpr std::uint32_t kMapCellColour = 0xC0C0C0;
inline constexpr std::uint32_t kMapSectorColour = 0x808080;
inline constexpr std::uint32_t kMapObjectColour = 0x00FF00;
inline constexpr std::uint32_t kMapHighlightColour = 0x0000FF;

struct CLVMark : CWListLink<CLVMark> {
  virtual ~CLVMark() = default;
  MarkKind kind = MarkKind::kNone;
  std::int64_t x1 = 0, z1 = 0, x2 = 0, z2 = 0;  // x2 = x1, z2 = z1 for points
  std::uint32_t colour = 0;
  std::string label;
  const void* record = nullptr;  // the cell or object it stands for
};

// World coordinates: left/right along X, top/bottom along Z.
struct CMapBox {
  std::int64_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const CMapBox&) const = default;
};

// The window's client area in pixels.
struct CMapRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct CMapPoint {
  std::int64_t x = 0, y = 0;
};

// What a paint has to do.
struct CMapPaint {
  bool fillBackground = false;  // with the background colour, first
  bool drawMarks = false;
};

class CLVMap {
 public:
  void AddMark(MarkKind kind, std::string label, std::int64_t x1, std::int64_t z1,
               std::int64_t x2, std::int64_t z2, std::uint32_t colour, const void* record);
  void AddPointMark(MarkKind kind, std::string label, std::int64_t x, std::int64_t z,
                    std::uint32_t colour, const void* record) {
    AddMark(kind, std::move(label), x, z, x, z, colour, record);
  }
  void ClearMarks() { marks_.Clear(); }
  void RemoveMarks(const void* record);
  const CWList<CLVMark>& Marks() const { return marks_; }

  void SetBackgroundColour(std::uint32_t colour);
  std::uint32_t BackgroundColour() const { return background_; }

  // The owner's request for a full redraw: the next paint only fills the
  // background.
  void RequestRedraw() { redrawPending_ = true; }
  // The marks no longer show what they stand for; whoever fills the map
  // (the object cache) refills it at the next paint. Cheap, so that every
  // cell of a query can ask for it.
  void Invalidate(bool erase);
  bool Invalidated() const { return stale_; }
  void SetFiller(std::function<void(CLVMap&)> filler) { filler_ = std::move(filler); }
  // Refills stale marks now, for a reader that copies the marks instead of
  // painting them; a pending redraw or erase still goes to the next paint.
  void RefreshMarks();

  // Starts a paint: refills stale marks, recomputes the world box from the
  // marks and the description. Marks are drawn only when there are some.
  CMapPaint BeginPaint();
  // The box the last paint computed; empty before any mark was painted.
  const CMapBox& Box() const { return box_; }
  bool HasBox() const { return hasBox_; }
  // Pixel position of a world point in the client area of the last paint's
  // box: larger X further left, larger Z further up.
  CMapPoint ToScreen(std::int64_t x, std::int64_t z, const CMapRect& client) const;
  // "Map Center: ...    Map Range: ...m x ...m", as the last paint built it.
  const std::string& Description() const { return description_; }

 private:
  CWList<CLVMark> marks_;
  std::uint32_t background_ = 0xFFFFFF;
  bool redrawPending_ = false;
  bool stale_ = false;
  bool erase_ = false;
  std::function<void(CLVMap&)> filler_;
  CMapBox box_;
  bool hasBox_ = false;
  std::string description_;
};

}  // namespace corvane
