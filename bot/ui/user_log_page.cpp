/*
 * Builds the User Log page: a caption, a hint telling where the log file lies, the log view and a
 * Clear button. The hint starts out general and Load fills in the settings file's folder; lines
 * come in through AppendLine, and Clear empties the view only.
 */
#include "ui/user_log_page.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/ini_data.h"
#include "ui/log_view.h"

CUserLogPage::CUserLogPage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kUserLogPage, "User Log", parent),
      log_(new CLogView(this)),
      clear_(new QPushButton("Clear", this)),
      hint_(new QLabel(this)) {
  help::SetHelpId(log_, 1275);
  help::SetHelpId(clear_, 1232);

  hint_->setWordWrap(true);
  hint_->setTextFormat(Qt::PlainText);
  hint_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  hint_->setText("These entries are also appended to the file \"corvane.log\" beside Corvane.ini.");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(clear_);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  auto* caption = new QLabel("Logentries caused by <log> action :", this);
  // Plain text, or "<log>" would be read as a markup tag and vanish.
  caption->setTextFormat(Qt::PlainText);
  layout->addWidget(caption);
  layout->addWidget(hint_);
  layout->addWidget(log_, 1);
  layout->addLayout(buttons);

  connect(clear_, &QPushButton::clicked, this, &CUserLogPage::Clear);
}

// The log goes where the settings file is, which need not be the program's
// directory nor the working directory (--dir).
void CUserLogPage::Load(const CIniData& ini) {
  // The folder holding the settings file, made absolute and shown with the platform's separators.
  const QString folder =
      QDir::toNativeSeparators(QFileInfo(QString::fromStdString(ini.FilePath())).absolutePath());
  hint_->setText(QString("These entries are also appended to the file \"corvane.log\" beside "
                         "Corvane.ini, in %1.")
                     .arg(folder));
}

void CUserLogPage::AppendLine(const QString& line) { log_->AppendLine(line); }

void CUserLogPage::Clear() { log_->clear(); }
