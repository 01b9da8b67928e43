#include "ui/world_page.h"

CWorldPage::CWorldPage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kWorldPage, "World", parent) {}
