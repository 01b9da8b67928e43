// The map control of the Property page. The engine's map model lives on the
// engine's thread, so the widget keeps a copy of its marks: the page hands
// it the marks fetched from the engine, and the widget paints them scaled
// to its client area with the same model (box, screen positions, the
// description line).
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "objects/map_model.h"

// One mark as it travels from the engine to the window.
struct CMapMarkCopy {
  corvane::MarkKind kind = corvane::MarkKind::kNone;
  std::int64_t x1 = 0, z1 = 0, x2 = 0, z2 = 0;
  std::uint32_t colour = 0;
  std::string label;
};

class CMapWidget : public QWidget {
  Q_OBJECT

 public:
  explicit CMapWidget(QWidget* parent = nullptr);

  // The marks of the engine's map, copied there (see TakeMarks).
  void SetMarks(const std::vector<CMapMarkCopy>& marks);
  // Copies the marks of a map model; run it where the model lives.
  static std::vector<CMapMarkCopy> TakeMarks(const corvane::CLVMap& map);

  // "Map Center: ...    Map Range: ...m x ...m" of the marks shown; an
  // empty map keeps the description it had.
  QString Description() const;

  QSize sizeHint() const override { return {240, 240}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  corvane::CLVMap model_;
};
