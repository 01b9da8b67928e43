// The "World" page of the main window.
#pragma once

#include "ui/settings_page.h"

class CWorldPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CWorldPage(CEngineLink& engine, QWidget* parent = nullptr);
};
