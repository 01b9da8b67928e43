// The "Dictionary" page of the main window.
#pragma once

#include "ui/settings_page.h"

class CDictionaryPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CDictionaryPage(CEngineLink& engine, QWidget* parent = nullptr);
};
