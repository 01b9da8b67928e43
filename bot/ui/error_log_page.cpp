/*
 * Shows the engine's error lines in a CLogView, with a Clear button and a checkbox. The checkbox
 * state is loaded from the showMsgBox setting by Load and written back to it through the function
 * that Store returns.
 */
#include "ui/error_log_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/robot.h"
#include "ui/log_view.h"

CErrorLogPage::CErrorLogPage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kErrorLogPage, "Error Log", parent),
      log_(new CLogView(this)),
      clear_(new QPushButton("Clear", this)),
      showMsgBox_(new QCheckBox("Show Errors as Messagebox", this)) {
  help::SetHelpId(log_, 1276);
  help::SetHelpId(clear_, 1245);
  help::SetHelpId(showMsgBox_, 1036);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(clear_);
  buttons->addSpacing(12);
  buttons->addWidget(showMsgBox_);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(log_, 1);
  layout->addLayout(buttons);

  connect(clear_, &QPushButton::clicked, this, &CErrorLogPage::Clear);
  // clicked fires only on user action, so the setChecked in Load does not mark the page changed.
  connect(showMsgBox_, &QCheckBox::clicked, this, [this] { MarkChanged(); });
}

// Any nonzero setting counts as checked.
void CErrorLogPage::Load(const CIniData& ini) { showMsgBox_->setChecked(ini.showMsgBox != 0); }

// The box state is captured by value as 0 or 1, so the returned function reads no widget when it
// runs on the robot. Only with apply does it also count a change.
std::function<void(corvane::CRobot&)> CErrorLogPage::Store(bool apply) {
  const int show = showMsgBox_->isChecked() ? 1 : 0;
  return [show, apply](corvane::CRobot& robot) {
    robot.Ini().showMsgBox.Set(show);
    if (apply) robot.Ini().AddChange();
  };
}

void CErrorLogPage::AppendLine(const QString& line) { log_->AppendLine(line); }

// The engine keeps the last error line for the status reply; only the view
// is emptied.
void CErrorLogPage::Clear() { log_->clear(); }
