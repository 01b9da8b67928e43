/*
 * Converts between packed colour integers and QColor, paints a swatch of one colour, and runs the
 * colour dialog. The custom colours are loaded into the dialog's process-wide table when the
 * window opens. After each use of the dialog the table is copied and posted to the engine, which
 * reads the settings file, replaces the colours and writes the file back inside that posted call.
 */
#include "ui/colour_swatch.h"

#include <QColorDialog>
#include <QPainter>
#include <array>

#include "config/custom_colors.h"
#include "engine/robot.h"
#include "ui/engine_link.h"

QColor ColorFromRgbInt(std::int32_t value) {
  // Made unsigned before shifting so that a negative value's sign bits cannot spread. 0x00336699
  // gives red 0x99, green 0x66 and blue 0x33.
  auto v = static_cast<std::uint32_t>(value);
  return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff);
}

std::int32_t RgbIntFromColor(const QColor& color) {
  // Packs into the same layout, leaving the top byte zero; alpha is dropped.
  return color.red() | (color.green() << 8) | (color.blue() << 16);
}

CColorStatic::CColorStatic(QWidget* parent) : QWidget(parent) {
  setMinimumSize(24, 16);
  setAutoFillBackground(false);
}

void CColorStatic::SetColor(std::int32_t color) {
  color_ = color;
  update();
}

void CColorStatic::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ColorFromRgbInt(color_));
  painter.setPen(palette().color(QPalette::Mid));
  // The outline is one pixel smaller on the right and bottom so that it is drawn inside the
  // widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CColorChooser::LoadCustomColors(const std::string& settingsPath) {
  CCustomColorStore store;
  store.Load(settingsPath);
  for (int i = 0; i < CCustomColorStore::kCount; ++i) {
    QColorDialog::setCustomColor(i, ColorFromRgbInt(store.Colors()[i]));
  }
}

void CColorChooser::Choose(QWidget* parent, CEngineLink& engine, std::int32_t current,
                           std::function<void(std::int32_t)> chosen) {
  auto* dialog = new QColorDialog(ColorFromRgbInt(current), parent);
  // The dialog deletes itself when it closes, and open() returns at once, so everything after the
  // choice happens in the finished handler.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QColorDialog::finished, dialog,
                   [dialog, &engine, chosen = std::move(chosen)](int result) {
                     if (result == QDialog::Accepted && chosen) {
                       chosen(RgbIntFromColor(dialog->selectedColor()));
                     }
                     // The custom colours are saved after Cancel as well, because edits to the
                     // dialog's table persist either way.
                     std::array<std::int32_t, CCustomColorStore::kCount> colors{};
                     for (int i = 0; i < CCustomColorStore::kCount; ++i) {
                       colors[i] = RgbIntFromColor(QColorDialog::customColor(i));
                     }
                     // The file belongs to the engine's thread.
                     engine.Post([colors](corvane::CRobot& robot) {
                       CCustomColorStore store;
                       store.Load(robot.Ini().FilePath());
                       store.Colors() = colors;
                       store.Store(robot.Ini().FilePath());
                     });
                   });
  dialog->open();
}
