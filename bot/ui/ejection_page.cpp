#include "ui/ejection_page.h"

CEjectionPage::CEjectionPage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kEjectionPage, "Ejection", parent) {}
