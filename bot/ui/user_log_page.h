// The "User Log" page of the main window: the lines of the "log" action,
// which the engine also appends to "corvane.log".
#pragma once

#include "ui/settings_page.h"

class QPushButton;
class CLogView;

class CUserLogPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CUserLogPage(CEngineLink& engine, QWidget* parent = nullptr);

  void AppendLine(const QString& line);
  void Clear();

  CLogView* Log() const { return log_; }
  QPushButton* ClearButton() const { return clear_; }

 private:
  CLogView* log_;
  QPushButton* clear_;
};
