#include "ui/announce_page.h"

CAnnouncePage::CAnnouncePage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kAnnouncePage, "Announcements", parent) {}
