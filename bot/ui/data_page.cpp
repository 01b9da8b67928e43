#include "ui/data_page.h"

CDataPage::CDataPage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kDataPage, "Data", parent) {}
