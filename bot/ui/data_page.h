// The "Data" page of the main window.
#pragma once

#include "ui/settings_page.h"

class CDataPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CDataPage(CEngineLink& engine, QWidget* parent = nullptr);
};
