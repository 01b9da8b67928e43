#include "ui/user_log_page.h"

CUserLogPage::CUserLogPage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kUserLogPage, "User Log", parent) {}
