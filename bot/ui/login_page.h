// The "Login" page of the main window.
#pragma once

#include "ui/settings_page.h"

class CLoginPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CLoginPage(CEngineLink& engine, QWidget* parent = nullptr);
};
