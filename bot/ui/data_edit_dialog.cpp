/*
 * Builds a dialog with a name, a value and a choice between temporary and permanent, and keeps OK
 * disabled while the name is blank or only spaces. SetEntry fills all three controls and
 * recomputes the OK state itself. The getters return the name trimmed but the value as typed.
 */
#include "ui/data_edit_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/help_ids.h"

CDataEditDlg::CDataEditDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Data Edit");
  help::SetDialogId(this, help::kDataEditDialog);
  name_ = new QLineEdit(this);
  name_->setMinimumWidth(260);
  help::SetHelpId(name_, 1183);
  value_ = new QLineEdit(this);
  help::SetHelpId(value_, 1184);
  temporary_ = new QRadioButton("temporary", this);
  help::SetHelpId(temporary_, 1194);
  permanent_ = new QRadioButton("permanent", this);
  help::SetHelpId(permanent_, 1222);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Data without a name could never be recalled.
  connect(name_, &QLineEdit::textChanged, this,
          [this](const QString& text) { ok_->setEnabled(!text.trimmed().isEmpty()); });

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Name", this), 0, 0);
  grid->addWidget(name_, 0, 1, 1, 2);
  grid->addWidget(new QLabel("Value", this), 1, 0);
  grid->addWidget(value_, 1, 1, 1, 2);
  grid->addWidget(temporary_, 2, 1);
  grid->addWidget(permanent_, 2, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  // Starts empty and temporary, which leaves OK disabled until a name is typed.
  SetEntry({}, {}, false);
}

void CDataEditDlg::SetEntry(const QString& name, const QString& value, bool permanent) {
  name_->setText(name);
  value_->setText(value);
  (permanent ? permanent_ : temporary_)->setChecked(true);
  // Recomputed here as well, so OK matches the new name even if setText emits no textChanged.
  ok_->setEnabled(!name.trimmed().isEmpty());
}

// Trimmed, so " x " comes back as "x"; the OK check trims the same way.
QString CDataEditDlg::Name() const { return name_->text().trimmed(); }
QString CDataEditDlg::Value() const { return value_->text(); }
bool CDataEditDlg::Permanent() const { return permanent_->isChecked(); }
