// The "Ejection" page of the main window.
#pragma once

#include "ui/settings_page.h"

class CEjectionPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CEjectionPage(CEngineLink& engine, QWidget* parent = nullptr);
};
