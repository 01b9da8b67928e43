#include "ui/midi_page.h"

CMidiPage::CMidiPage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kMidiPage, "Midi", parent) {}
