#include "ui/error_log_page.h"

CErrorLogPage::CErrorLogPage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kErrorLogPage, "Error Log", parent) {}
