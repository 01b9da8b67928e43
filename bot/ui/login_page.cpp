#include "ui/login_page.h"

CLoginPage::CLoginPage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kLoginPage, "Login", parent) {}
