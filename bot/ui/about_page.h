// The "About" page of the main window.
#pragma once

#include "ui/settings_page.h"

class CAboutPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CAboutPage(CEngineLink& engine, QWidget* parent = nullptr);
};
