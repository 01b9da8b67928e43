/*
 * Holds the map's marks and turns them into a paint. Invalidate and SetBackgroundColour only set
 * flags. BeginPaint consumes those flags: it refills stale marks through the filler and builds a
 * box around all marks with a one-unit margin. A changed box forces a background fill, since the
 * scale changes; the description line is rebuilt from the box's centre and size. ToScreen scales
 * points by the box the last paint kept.
 */
#include "objects/map_model.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace corvane {

namespace {

// "%d.%03d%s" with the thousands and the remainder of |v|.
std::string Coordinate(std::int64_t v, const char* positive, const char* negative) {
  // E.g. -12345 gives "12.345" followed by the negative suffix.
  const std::int64_t a = v < 0 ? -v : v;
  char text[64];
  std::snprintf(text, sizeof text, "%" PRId64 ".%03" PRId64 "%s", a / 1000, a % 1000,
                v >= 0 ? positive : negative);
  return text;
}

}  // namespace

void CLVMap::AddMark(MarkKind kind, std::string label, std::int64_t x1, std::int64_t z1,
                     std::int64_t x2, std::int64_t z2, std::uint32_t colour,
                     const void* record) {
  auto mark = std::make_unique<CLVMark>();
  mark->kind = kind;
  mark->label = std::move(label);
  mark->x1 = x1;
  mark->z1 = z1;
  mark->x2 = x2;
  mark->z2 = z2;
  mark->colour = colour;
  mark->record = record;
  marks_.Append(std::move(mark));
}

void CLVMap::RemoveMarks(const void* record) {
  for (CLVMark* m = marks_.Head(); m;) {
    // Remove returns the following link, so the walk goes on past removed marks.
    m = m->record == record ? marks_.Remove(m) : m->next;
  }
}

void CLVMap::SetBackgroundColour(std::uint32_t colour) {
  background_ = colour;
  // A new colour needs the whole area filled at the next paint.
  Invalidate(true);
}

void CLVMap::Invalidate(bool erase) {
  stale_ = true;
  // Erase requests add up until the next BeginPaint takes them.
  erase_ = erase_ || erase;
}

void CLVMap::RefreshMarks() {
  // Cleared before the filler runs, so an Invalidate made while filling leaves the map stale for
  // the next refresh.
  if (!stale_) return;
  stale_ = false;
  if (filler_) filler_(*this);
}

CMapPaint CLVMap::BeginPaint() {
  CMapPaint paint;
  // A pending redraw only fills: marks are not refreshed or drawn, and the box and description
  // stay as they were.
  if (redrawPending_) {
    redrawPending_ = false;
    paint.fillBackground = true;
    return paint;
  }
  RefreshMarks();
  paint.fillBackground = erase_;
  erase_ = false;
  if (marks_.Empty()) return paint;  // nothing to draw; the description stays

  CMapBox box;
  bool first = true;
  for (const CLVMark& m : marks_) {
    // The one-unit margin gives a single point a 2 x 2 box, so neither span is ever zero.
    const std::int64_t left = std::min(m.x1, m.x2) - 1, right = std::max(m.x1, m.x2) + 1;
    const std::int64_t top = std::min(m.z1, m.z2) - 1, bottom = std::max(m.z1, m.z2) + 1;
    if (first) {
      box = {left, top, right, bottom};
      first = false;
    } else {
      box.left = std::min(box.left, left);
      box.right = std::max(box.right, right);
      box.top = std::min(box.top, top);
      box.bottom = std::max(box.bottom, bottom);
    }
  }
  // The first box, or any change of it, rescales every mark, so the old drawing is filled over.
  if (!hasBox_ || !(box == box_)) paint.fillBackground = true;
  box_ = box;
  hasBox_ = true;
  paint.drawMarks = true;

  const std::int64_t centreX = box.left + (box.right - box.left) / 2;
  const std::int64_t centreZ = box.top + (box.bottom - box.top) / 2;
  char range[96];
  // Height (Z) first, then width, each span divided by 100, e.g. a span of 8002 prints 80m.
  std::snprintf(range, sizeof range, "    Map Range: %" PRId64 "m x %" PRId64 "m",
                (box.bottom - box.top) / 100, (box.right - box.left) / 100);
  // Positive Z prints N and positive X prints W.
  description_ = "Map Center: " + Coordinate(centreZ, "N", "S") + " " +
                 Coordinate(centreX, "W", "E") + range;
  return paint;
}

CMapPoint CLVMap::ToScreen(std::int64_t x, std::int64_t z, const CMapRect& client) const {
  const std::int64_t l = client.left, t = client.top, r = client.right, b = client.bottom;
  // At least 1 avoids dividing by zero. E.g. client 0..200 and box 0..1000: x = 0 maps to 200 and
  // x = 1000 to 0.
  const std::int64_t width = std::max<std::int64_t>(box_.right - box_.left, 1);
  const std::int64_t height = std::max<std::int64_t>(box_.bottom - box_.top, 1);
  // The products stay far inside 64 bits: world spans reach 2^33, client
  // sizes are pixels.
  return {r - (x - box_.left) * (r - l) / width - l, b - (z - box_.top) * (b - t) / height - t};
}

}  // namespace corvane
