// The "Announcements" page of the main window.
#pragma once

#include "ui/settings_page.h"

class CAnnouncePage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CAnnouncePage(CEngineLink& engine, QWidget* parent = nullptr);
};
