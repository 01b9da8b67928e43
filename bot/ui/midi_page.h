// The "Midi" page of the main window.
#pragma once

#include "ui/settings_page.h"

class CMidiPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CMidiPage(CEngineLink& engine, QWidget* parent = nullptr);
};
