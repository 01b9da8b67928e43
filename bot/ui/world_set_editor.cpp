/*
 * Builds the world settings editor, a tabbed dialog of five pages, and the shared pieces those
 * pages use. The dialog keeps the entry it opened with and fills every page from it. Result starts
 * again from that entry and lets each page write its own fields, so any field no page writes
 * passes through unchanged. A page's pick button raises pickRequested; the dialog turns it into an
 * engine query against the robot, and the reply fills only the page that asked.
 */
#include "ui/world_set_editor.h"

#include <algorithm>

#include <QBoxLayout>
#include <QSignalBlocker>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include "engine/robot.h"
#include "ui/colour_swatch.h"
#include "ui/digits_edit.h"
#include "ui/engine_link.h"
#include "ui/help_ids.h"
#include "ui/world_clock.h"
#include "ui/world_set_pages.h"

CWorldSetEditPage::CWorldSetEditPage(CEngineLink& engine, int dialogId, QWidget* parent)
    : QWidget(parent), engine_(engine) {
  // Each page type passes its own dialog id here.
  help::SetDialogId(this, dialogId);
}

// Puts the optional label two columns left of the button and the swatch one column left. The
// default of 2 gives label 0, swatch 1 and button 2. The general page passes 3 with no label,
// which keeps column 0 free for its check box. The chooser opens on the swatch's current colour
// and writes the chosen colour back into that swatch.
CColorStatic* CWorldSetEditPage::AddSwatch(QGridLayout* grid, int row, const QString& label,
                                           int swatchId, int buttonId, int buttonColumn) {
  if (!label.isEmpty()) grid->addWidget(new QLabel(label, this), row, buttonColumn - 2);
  auto* swatch = new CColorStatic(this);
  help::SetHelpId(swatch, swatchId);
  swatch->setFixedSize(48, 20);
  auto* button = new QPushButton(tr("Change"), this);
  help::SetHelpId(button, buttonId);
  // Not auto-default, so a focused Change button does not take the Enter key away from the
  // dialog's OK.
  button->setAutoDefault(false);
  grid->addWidget(swatch, row, buttonColumn - 1);
  grid->addWidget(button, row, buttonColumn);
  connect(button, &QPushButton::clicked, this, [this, swatch] {
    CColorChooser::Choose(this, engine_, swatch->Color(),
                          [swatch](std::int32_t color) { swatch->SetColor(color); });
  });
  return swatch;
}

QLineEdit* CWorldSetEditPage::Edit(int helpId) {
  auto* edit = new QLineEdit(this);
  help::SetHelpId(edit, helpId);
  return edit;
}

QCheckBox* CWorldSetEditPage::Check(const QString& caption, int helpId) {
  auto* box = new QCheckBox(caption, this);
  help::SetHelpId(box, helpId);
  return box;
}

void CWorldSetEditPage::AddPickButton(QBoxLayout* layout) {
  auto* pick = new QPushButton(tr("Pick Current World Settings"), this);
  help::SetHelpId(pick, 3);
  pick->setAutoDefault(false);
  // Forwarded straight to the signal; the two stretches push the button to the bottom right of the
  // page.
  connect(pick, &QPushButton::clicked, this, &CWorldSetEditPage::pickRequested);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(pick);
  layout->addStretch();
  layout->addLayout(row);
}

// Parented to the slider, so the field is deleted together with it.
COpacityField::COpacityField(QLineEdit* edit, QSlider* slider)
    : QObject(slider), edit_(edit), slider_(slider) {
  slider_->setRange(0, 255);
  connect(edit_, &QLineEdit::textEdited, this, [this] {
    // Blocked so valueChanged cannot rewrite the text: a typed number above 255 stays as typed
    // while the slider stops at 255.
    QSignalBlocker quiet(slider_);
    slider_->setValue(std::clamp(DigitsValue(edit_), 0, 255));
  });
  // The edit may go before its sibling slider: it is the context here.
  connect(slider_, &QSlider::valueChanged, edit_,
          [this](int value) { edit_->setText(QString::number(value)); });
}

// The edit takes the value as given and the slider takes its clamped copy, with the slider's
// signals blocked so nothing echoes back.
void COpacityField::Set(int value) {
  edit_->setText(QString::number(value));
  QSignalBlocker quiet(slider_);
  slider_->setValue(std::clamp(value, 0, 255));
}

// Reads the edit rather than the slider, so no 0 to 255 clamp is applied here.
int COpacityField::Value() const { return DigitsValue(edit_); }

CWorldSettingsPages::CWorldSettingsPages(CEngineLink& engine, const CWorldSetMember& entry,
                                         QWidget* parent)
    : QDialog(parent), engine_(engine), entry_(entry) {
  setWindowTitle(tr("World Settings"));
  tabs_ = new QTabWidget(this);
  // All five captions in sight: the sheet is as wide as its tab bar.
  tabs_->setUsesScrollButtons(false);
  tabs_->setElideMode(Qt::ElideNone);
  // Same order as captions; Page(index) uses this order.
  pages_ = {new CWorldSetEditDlg(engine, this), new CWorldSetEditSkyDlg(engine, this),
            new CWorldSetEditCloudsDlg(engine, this), new CWorldSetEditWaterDlg(engine, this),
            new CWorldSetEditLightingDlg(engine, this)};
  const char* captions[] = {"Edit General Attributes", "Edit Sky Colors", "Edit Cloud Attributes",
                            "Edit Water Attributes", "Edit Lighting Attributes"};
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    pages_[i]->Fill(entry);
    tabs_->addTab(pages_[i], tr(captions[i]));
    connect(pages_[i], &CWorldSetEditPage::pickRequested, this,
            [this, page = pages_[i]] { PickFor(page); });
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(buttons);
}

// Works on a copy, so entry_ stays as it was opened and repeated calls on unchanged widgets give
// the same entry.
CWorldSetMember CWorldSettingsPages::Result() const {
  CWorldSetMember entry = entry_;
  for (auto* page : pages_) page->Take(entry);
  return entry;
}

CWorldSetEditPage* CWorldSettingsPages::Page(int index) const {
  // pages_ holds five pages, so a negative index or one of 5 or above gives nullptr.
  return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[index] : nullptr;
}

void CWorldSettingsPages::PickFor(CWorldSetEditPage* page) {
  engine_.Query<CCurrentWorldSettings>(
      [](corvane::CRobot& robot) {
        CCurrentWorldSettings current;
        current.available = robot.WorldAttributes().CurrentSettings(current.entry);
        current.minute = ScheduleMinuteNow(robot);
        return current;
      },
      page,
      [this, page](CCurrentWorldSettings current) {
        // Without current settings the page keeps its values. The box opens without blocking and
        // deletes itself when it is closed.
        if (!current.available) {
          auto* box = new QMessageBox(QMessageBox::Information, tr("Corvane"),
                                      tr("Current settings are not available."), QMessageBox::Ok,
                                      this);
          box->setAttribute(Qt::WA_DeleteOnClose);
          box->open();
          return;
        }
        page->Pick(current);
      });
}
