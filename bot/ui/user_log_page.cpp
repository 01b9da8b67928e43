#include "ui/user_log_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/log_view.h"

CUserLogPage::CUserLogPage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kUserLogPage, "User Log", parent),
      log_(new CLogView(this)),
      clear_(new QPushButton("Clear", this)) {
  help::SetHelpId(log_, 1275);
  help::SetHelpId(clear_, 1232);

  auto* hint = new QLabel(
      "These entries are also appended to the file \"corvane.log\" in the program's directory.",
      this);
  hint->setWordWrap(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(clear_);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  auto* caption = new QLabel("Logentries caused by <log> action :", this);
  caption->setTextFormat(Qt::PlainText);
  layout->addWidget(caption);
  layout->addWidget(hint);
  layout->addWidget(log_, 1);
  layout->addLayout(buttons);

  connect(clear_, &QPushButton::clicked, this, &CUserLogPage::Clear);
}

void CUserLogPage::AppendLine(const QString& line) { log_->AppendLine(line); }

void CUserLogPage::Clear() { log_->clear(); }
