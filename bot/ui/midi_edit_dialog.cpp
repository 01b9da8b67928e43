/*
 * Edits one MIDI entry, a URL and a playing time in seconds, where a time of 0 means the default.
 * SetEntry fills the dialog, and Url() and Time() read the result back in the same convention. The
 * seconds field and its label are enabled only while "Specify" is checked.
 */
#include "ui/midi_edit_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/digits_edit.h"
#include "ui/help_ids.h"

CMidiEditDlg::CMidiEditDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("MIDI Entry");
  help::SetDialogId(this, help::kMidiEntryDialog);

  url_ = new QLineEdit(this);
  url_->setMinimumWidth(320);
  help::SetHelpId(url_, 1026);
  useDefault_ = new QRadioButton("Use default", this);
  help::SetHelpId(useDefault_, 1049);
  specify_ = new QRadioButton("Specify", this);
  help::SetHelpId(specify_, 1050);
  seconds_ = MakeDigitsEdit(this);
  seconds_->setMaximumWidth(80);
  help::SetHelpId(seconds_, 1051);
  secondsLabel_ = new QLabel("Seconds", this);
  help::SetHelpId(secondsLabel_, 1052);
  connect(useDefault_, &QRadioButton::toggled, this, &CMidiEditDlg::UpdateSeconds);
  connect(specify_, &QRadioButton::toggled, this, &CMidiEditDlg::UpdateSeconds);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Midi URL", this), 0, 0);
  grid->addWidget(url_, 0, 1, 1, 3);
  grid->addWidget(useDefault_, 1, 1);
  grid->addWidget(specify_, 2, 1);
  grid->addWidget(seconds_, 2, 2);
  grid->addWidget(secondsLabel_, 2, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  // Starts as an empty entry with "Use default" checked and the seconds field disabled.
  SetEntry({}, 0);
}

void CMidiEditDlg::SetEntry(const QString& url, int time) {
  url_->setText(url);
  if (time > 0) {
    specify_->setChecked(true);
    seconds_->setText(QString::number(time));
  } else {
    useDefault_->setChecked(true);
    seconds_->clear();
  }
  // Keeps the enabled state in step even when the check state did not change, so toggled was not
  // emitted.
  UpdateSeconds();
}

QString CMidiEditDlg::Url() const { return url_->text().trimmed(); }

int CMidiEditDlg::Time() const {
  // With "Use default", any typed seconds are ignored and 0 comes back, the value SetEntry treats
  // as default.
  return specify_->isChecked() ? DigitsValue(seconds_) : 0;
}

void CMidiEditDlg::UpdateSeconds() {
  const bool on = specify_->isChecked();
  seconds_->setEnabled(on);
  secondsLabel_->setEnabled(on);
}
