// The "User Log" page of the main window: the lines of the "log" action,
// which the engine also appends to "corvane.log".
#pragma once

#include "ui/settings_page.h"

class QLabel;
class QPushButton;
class CLogView;

class CUserLogPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CUserLogPage(CEngineLink& engine, QWidget* parent = nullptr);

  // Says where "corvane.log" is: beside the settings file.
  void Load(const CIniData& ini) override;

  void AppendLine(const QString& line);
  void Clear();

  CLogView* Log() const { return log_; }
  QPushButton* ClearButton() const { return clear_; }
  QLabel* FileHint() const { return hint_; }

 private:
  CLogView* log_;
  QPushButton* clear_;
  QLabel* hint_;
};
