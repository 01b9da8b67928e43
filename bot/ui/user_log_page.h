// The "User Log" page of the main window.
#pragma once

#include "ui/settings_page.h"

class CUserLogPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CUserLogPage(CEngineLink& engine, QWidget* parent = nullptr);
};
