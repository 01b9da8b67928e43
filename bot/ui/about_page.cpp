#include "ui/about_page.h"

CAboutPage::CAboutPage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kAboutPage, "About", parent) {}
