// The "Error Log" page of the main window.
#pragma once

#include "ui/settings_page.h"

class CErrorLogPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CErrorLogPage(CEngineLink& engine, QWidget* parent = nullptr);
};
