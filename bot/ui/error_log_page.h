// The "Error Log" page of the main window: the engine's error lines, a
// "Clear" button and whether errors also show in a message window.
#pragma once

#include "ui/settings_page.h"

class QCheckBox;
class QPushButton;
class CLogView;

class CErrorLogPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CErrorLogPage(CEngineLink& engine, QWidget* parent = nullptr);

  void Load(const CIniData& ini) override;
  std::function<void(corvane::CRobot&)> Store(bool apply) override;

  // Appends a line of the engine's error log.
  void AppendLine(const QString& line);
  void Clear();

  CLogView* Log() const { return log_; }
  QCheckBox* ShowMessageBox() const { return showMsgBox_; }
  QPushButton* ClearButton() const { return clear_; }

 private:
  CLogView* log_;
  QPushButton* clear_;
  QCheckBox* showMsgBox_;
};
