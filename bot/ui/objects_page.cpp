#include "ui/objects_page.h"

CObjectsPage::CObjectsPage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kObjectsPage, "Property", parent) {}
