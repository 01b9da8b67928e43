// The "Property" page of the main window.
#pragma once

#include "ui/settings_page.h"

class CObjectsPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CObjectsPage(CEngineLink& engine, QWidget* parent = nullptr);
};
