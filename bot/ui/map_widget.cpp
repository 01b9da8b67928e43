/*
 * Paints a copy of the engine's map marks. TakeMarks runs where the engine's model lives and
 * copies each mark into plain CMapMarkCopy values. SetMarks loads such a copy into the widget's
 * own CLVMap, which then gives the background colour, the box, the screen positions and the
 * description line. The path is TakeMarks on the engine side, SetMarks here, and then each paint
 * asks the model again through BeginPaint.
 */
#include "ui/map_widget.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "ui/colour_swatch.h"

CMapWidget::CMapWidget(QWidget* parent) : QWidget(parent) {
  // Every paint fills the whole rectangle first, so Qt need not clear the background beforehand.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(120, 120);
}

std::vector<CMapMarkCopy> CMapWidget::TakeMarks(const corvane::CLVMap& map) {
  std::vector<CMapMarkCopy> marks;
  marks.reserve(static_cast<std::size_t>(map.Marks().Count()));
  for (const corvane::CLVMark& m : map.Marks()) {
    marks.push_back({m.kind, m.x1, m.z1, m.x2, m.z2, m.colour, m.label});
  }
  return marks;
}

void CMapWidget::SetMarks(const std::vector<CMapMarkCopy>& marks) {
  model_.ClearMarks();
  for (const CMapMarkCopy& m : marks) {
    model_.AddMark(m.kind, m.label, m.x1, m.z1, m.x2, m.z2, m.colour, nullptr);
  }
  // The box and the description follow the marks at once, shown or not.
  model_.BeginPaint();
  update();
}

QString CMapWidget::Description() const { return QString::fromStdString(model_.Description()); }

void CMapWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const std::uint32_t bg = model_.BackgroundColour();
  painter.fillRect(rect(), isEnabled() ? ColorFromRgbInt(static_cast<std::int32_t>(bg)) : palette().window().color());
  // A disabled widget shows only the window colour and no marks.
  if (!isEnabled()) return;
  const corvane::CMapPaint paint = model_.BeginPaint();
  // When the model reports nothing to draw, only the background is left.
  if (!paint.drawMarks) return;

  // The last pixel row and column are inside the control: the far edge of
  // the box lands on them.
  const corvane::CMapRect client{0, 0, width() - 1, height() - 1};
  QFont font("Arial");
  font.setPointSize(8);
  painter.setFont(font);
  painter.setBackgroundMode(Qt::TransparentMode);
  for (const corvane::CLVMark& m : model_.Marks()) {
    const QColor colour = ColorFromRgbInt(static_cast<std::int32_t>(m.colour));
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    const corvane::CMapPoint p = model_.ToScreen(m.x1, m.z1, client);
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    auto cross = [&] {
      // Each arm reaches 4 pixels out from the point: a mark at x = 50 draws from 46 to 54, 9
      // pixels wide.
      painter.drawLine(x - 4, y, x + 4, y);
      painter.drawLine(x, y - 4, x, y + 4);
    };
    switch (m.kind) {
      case corvane::MarkKind::kDot:
        painter.fillRect(x, y, 2, 2, colour);
        break;
      case corvane::MarkKind::kCross:
        cross();
        break;
      case corvane::MarkKind::kRectangle: {
        const corvane::CMapPoint q = model_.ToScreen(m.x2, m.z2, client);
        const int qx = static_cast<int>(q.x), qy = static_cast<int>(q.y);
        // The outline runs through both corner pixels.
        painter.drawRect(std::min(x, qx), std::min(y, qy), std::abs(qx - x), std::abs(qy - y));
        break;
      }
      case corvane::MarkKind::kIcon:
        // The selected object's marker: a ring of 32 pixels, then the cross.
        painter.drawEllipse(QPoint(x, y), 15, 15);
        painter.drawEllipse(QPoint(x, y), 14, 14);
        cross();
        break;
      case corvane::MarkKind::kNone:
        break;
    }
    if (!m.label.empty()) {
      // The label's baseline sits one ascent below a point 10 pixels under the mark. The text's
      // top therefore starts about 10 pixels below it, clear of a cross's arm.
      painter.drawText(QPoint(x, y + 10 + painter.fontMetrics().ascent()),
                       QString::fromStdString(m.label));
    }
  }
}
