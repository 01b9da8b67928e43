/*
 * Keeps a page's engine link, help number and caption; MarkChanged sets the changed mark and tells
 * the sheet.
 */
#include "ui/settings_page.h"

CSettingsPage::CSettingsPage(CEngineLink& engine, int dialogId, QString caption, QWidget* parent)
    : QWidget(parent), engine_(engine), dialogId_(dialogId), caption_(std::move(caption)) {
  help::SetDialogId(this, dialogId);
}

void CSettingsPage::MarkChanged() {
  changed_ = true;
  emit changed();
}
