#include "ui/dictionary_page.h"

CDictionaryPage::CDictionaryPage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kDictionaryPage, "Dictionary", parent) {}
