// Colour swatches and the colour chooser. Colours are stored as the bot
// stores them everywhere: red in the lowest byte, then green, then blue.
// The chooser's 16 custom colours live in the settings file's section
// "Custom Colors"; they are read when the window opens and written back on
// the engine's thread after each use of the chooser.
#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <functional>

class CEngineLink;

QColor ColorFromRgbInt(std::int32_t value);
std::int32_t RgbIntFromColor(const QColor& color);

// A control that shows one colour over its whole area.
class CColorStatic : public QWidget {
  Q_OBJECT

 public:
  explicit CColorStatic(QWidget* parent = nullptr);
  std::int32_t Color() const { return color_; }
  void SetColor(std::int32_t color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::int32_t color_ = 0;
};

// The chooser, shared by every "Change" button of the window.
class CColorChooser {
 public:
  // Reads the custom colours from the settings file; only before the
  // engine's thread runs (the window is opening).
  static void LoadCustomColors(const std::string& settingsPath);
  // Opens the chooser at `current` without a nested event loop; `chosen`
  // hears the colour on OK. The custom colours are saved afterwards.
  static void Choose(QWidget* parent, CEngineLink& engine, std::int32_t current,
                     std::function<void(std::int32_t)> chosen);
};
