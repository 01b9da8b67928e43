/*
 * Builds the settings page for ejections and moves its values between the settings and the engine.
 * Load fills the controls from a CIniData and keeps a detached copy of the bad-name list, which
 * the tree's edits keep in step through RebuildNames. Store reads every control into a plain
 * struct and returns a function that writes those values into the robot's settings.
 * UpdateSecureArea enables the secure-area controls by their rules and runs after loading, on each
 * change to its checks or radii, and before storing. The change signals used fire only on user
 * action, and fillingNames_ hides the tree's own signals while code fills it.
 */
#include "ui/ejection_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "engine/robot.h"
#include "ui/digits_edit.h"
#include "ui/engine_link.h"
#include "ui/elided_tips.h"

namespace {

// Placeholder text of a row just added; the editor opens on it at once.
constexpr const char* kNewBadName = "New Bad Name";

// QString::fromStdString reads the bytes as UTF-8.
QString Text(const std::string& s) { return QString::fromStdString(s); }

// A row of captions and controls, left-aligned.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
  // The stretch after the widgets takes all spare width, so each control keeps its own size.
  auto* row = new QHBoxLayout;
  for (QWidget* w : widgets) row->addWidget(w);
  row->addStretch();
  return row;
}

}  // namespace

CEjectionPage::CEjectionPage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kEjectionPage, "Ejection", parent) {
  // Two columns, so that every control is in sight at the window's default
  // size: names and limits on the left, the area and the raid guard on the
  // right.
  QWidget* sheet = this;
  auto label = [](QWidget* parent, const char* text) { return new QLabel(text, parent); };
  // clicked, unlike toggled, is emitted only on user clicks, so the setChecked calls in Load do
  // not mark the page changed.
  auto check = [this, sheet](int id, const char* caption) {
    auto* box = new QCheckBox(caption, sheet);
    help::SetHelpId(box, id);
    connect(box, &QCheckBox::clicked, this, &CEjectionPage::MarkChanged);
    return box;
  };
  // textEdited, unlike textChanged, fires only on typing, so Load's setText calls do not mark the
  // page changed; the width range fits a few digits.
  auto digits = [this, sheet](int id) {
    QLineEdit* edit = MakeDigitsEdit(sheet);
    edit->setMinimumWidth(56);
    edit->setMaximumWidth(70);
    help::SetHelpId(edit, id);
    connect(edit, &QLineEdit::textEdited, this, &CEjectionPage::MarkChanged);
    return edit;
  };
  // Free-text edits, marked changed on typing only, for the same reason as the digit edits.
  auto text = [this, sheet](int id) {
    auto* edit = new QLineEdit(sheet);
    help::SetHelpId(edit, id);
    connect(edit, &QLineEdit::textEdited, this, &CEjectionPage::MarkChanged);
    return edit;
  };

  // Bad names.
  auto* bad = new QGroupBox("Bad Names", sheet);
  auto* badIntro = label(
      bad, "Eject a user on sight when he/she has one of the following names or citizen numbers:");
  badIntro->setWordWrap(true);
  names_ = new QTreeWidget(bad);
  ShowCutTextsAsTips(names_);
  names_->setColumnCount(1);
  names_->setHeaderLabels({"Name"});
  names_->setRootIsDecorated(false);
  // Several rows can be selected for one Delete.
  names_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A row opens for editing by the platform's edit key or by a click on a row that is already
  // selected.
  names_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  names_->setMinimumHeight(90);
  help::SetHelpId(names_, 1056);
  // itemChanged also fires when code sets an item's text or flags; NameEdited ignores those while
  // fillingNames_ is set.
  connect(names_, &QTreeWidget::itemChanged, this,
          [this](QTreeWidgetItem* item, int) { NameEdited(item); });
  addName_ = new QPushButton("Add", bad);
  help::SetHelpId(addName_, 1070);
  editName_ = new QPushButton("Edit", bad);
  help::SetHelpId(editName_, 1071);
  deleteName_ = new QPushButton("Delete", bad);
  help::SetHelpId(deleteName_, 1072);
  connect(addName_, &QPushButton::clicked, this, &CEjectionPage::AddName);
  connect(editName_, &QPushButton::clicked, this, &CEjectionPage::EditName);
  connect(deleteName_, &QPushButton::clicked, this, &CEjectionPage::DeleteNames);
  noBadNamesAnnounce_ = check(1219, "No announcement for name ejections");
  allTourists_ = check(1111, "Eject all tourists");
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(addName_);
  buttons->addWidget(editName_);
  buttons->addWidget(deleteName_);
  buttons->addStretch();
  auto* listRow = new QHBoxLayout;
  listRow->addWidget(names_, 1);
  listRow->addLayout(buttons);
  auto* badLayout = new QVBoxLayout(bad);
  badLayout->addWidget(badIntro);
  badLayout->addLayout(listRow);
  badLayout->addWidget(label(bad, "Use # sign for citizen numbers (e.g #288239)"));
  badLayout->addWidget(noBadNamesAnnounce_);
  badLayout->addWidget(allTourists_);

  // Flood and idle limits.
  auto* flood = new QGroupBox("Flood Control / Idle Control", sheet);
  floodLines_ = digits(1060);
  floodSeconds_ = digits(1061);
  maxRepeat_ = digits(1063);
  maxCaps_ = digits(1064);
  maxIdle_ = digits(1205);
  auto* floodLayout = new QVBoxLayout(flood);
  floodLayout->addLayout(Row({label(flood, "Line Limit:"), floodLines_, label(flood, "lines in "),
                              floodSeconds_, label(flood, "seconds")}));
  floodLayout->addLayout(
      Row({label(flood, "Repeat Limit:"), maxRepeat_, label(flood, "times the same line")}));
  floodLayout->addLayout(Row({label(flood, "CAPS Limit"), maxCaps_, label(flood, "lines")}));
  floodLayout->addLayout(Row({label(flood, "Idle Limit:"), maxIdle_, label(flood, "minutes")}));
  floodLayout->addWidget(label(flood, "Use 0 to deactivate a criterion."));

  // The secure area.
  auto* secure = new QGroupBox("Secure Area", sheet);
  secureArea_ = check(1141, "active");
  secureRadius_ = digits(1138);
  secEjectFullArea_ = check(1145, "full detection range");
  secWarnRadius_ = digits(1139);
  secWarnFullArea_ = check(1148, "full detection range");
  secureAccess_ = text(1137);
  secWarnMsg_ = text(1150);
  secWhisperWarn_ = check(1152, "whisper");
  secEjectMsg_ = text(1149);
  secWhisperEject_ = check(1151, "whisper");
  // Any of these checks changes which controls apply, so the enabling is redone at once.
  for (QCheckBox* box : {secureArea_, secEjectFullArea_, secWarnFullArea_}) {
    connect(box, &QCheckBox::clicked, this, &CEjectionPage::UpdateSecureArea);
  }
  for (QLineEdit* edit : {secureRadius_, secWarnRadius_}) {
    // editingFinished, not textEdited, so a radius is judged only once it is complete: typing 200
    // as the warning radius with an area of 50 would otherwise turn the first digit, 2, into 51.
    connect(edit, &QLineEdit::editingFinished, this, &CEjectionPage::UpdateSecureArea);
  }
  auto* secureLayout = new QGridLayout(secure);
  secureLayout->addWidget(secureArea_, 0, 0, 1, 4);
  secureLayout->addWidget(label(secure, "Area Radius"), 1, 0);
  secureLayout->addLayout(Row({secureRadius_, label(secure, "m"), secEjectFullArea_}), 1, 1, 1, 3);
  secureLayout->addWidget(label(secure, "Warning Radius"), 2, 0);
  secureLayout->addLayout(Row({secWarnRadius_, label(secure, "m"), secWarnFullArea_}), 2, 1, 1, 3);
  secureLayout->addWidget(label(secure, "Access List"), 3, 0);
  secureLayout->addWidget(secureAccess_, 3, 1, 1, 3);
  secureLayout->addWidget(label(secure, "Warning Message (%a = avatar)"), 4, 0);
  secureLayout->addWidget(secWarnMsg_, 4, 1, 1, 2);
  secureLayout->addWidget(secWhisperWarn_, 4, 3);
  secureLayout->addWidget(label(secure, "Eject Message (%a = avatar)"), 5, 0);
  secureLayout->addWidget(secEjectMsg_, 5, 1, 1, 2);
  secureLayout->addWidget(secWhisperEject_, 5, 3);
  // The messages get the room; the labels keep what they need.
  secureLayout->setColumnStretch(1, 1);
  secureLayout->setColumnStretch(2, 1);

  // The raid guard and the dry run.
  auto* raid = new QGroupBox("Raid Guard", sheet);
  raidArrivals_ = digits(1290);
  raidSeconds_ = digits(1291);
  raidSame_ = digits(1292);
  raidMinutes_ = digits(1293);
  raidTourists_ = check(1294, "Eject all arriving tourists during a raid");
  raidMsg_ = text(1295);
  dryRun_ = check(1296, "Dry run (log decisions, eject nobody)");
  auto* raidLayout = new QVBoxLayout(raid);
  raidLayout->addLayout(Row({label(raid, "Raid Limit:"), raidArrivals_, label(raid, "arrivals in"),
                             raidSeconds_, label(raid, "seconds")}));
  raidLayout->addLayout(Row({label(raid, "Same line from"), raidSame_, label(raid, "avatars")}));
  raidLayout->addLayout(Row({label(raid, "Raid mode lasts"), raidMinutes_, label(raid, "minutes")}));
  raidLayout->addWidget(raidTourists_);
  auto* msgRow = new QHBoxLayout;
  msgRow->addWidget(label(raid, "Raid Message"));
  msgRow->addWidget(raidMsg_, 1);
  raidLayout->addLayout(msgRow);

  auto* left = new QVBoxLayout;
  // Stretch 1 gives the name list the spare height of the left column.
  left->addWidget(bad, 1);
  left->addWidget(flood);
  auto* right = new QVBoxLayout;
  right->addWidget(secure);
  right->addWidget(raid);
  right->addWidget(dryRun_);
  right->addStretch();
  auto* layout = new QHBoxLayout(this);
  // Both columns get equal shares of the width.
  layout->addLayout(left, 1);
  layout->addLayout(right, 1);

  // The engine switches the secure area on by itself (a delayed start from
  // the dictionary): the page follows, so that closing the window does not
  // switch it off again.
  connect(&engine, &CEngineLink::secureAreaChanged, this, [this](bool active) {
    // setChecked emits no clicked, so this does not mark the page changed; the enabling is
    // refreshed by hand.
    secureArea_->setChecked(active);
    UpdateSecureArea();
  });

  // Sets the enabled states before any Load.
  UpdateSecureArea();
}

void CEjectionPage::Load(const CIniData& ini) {
  // Copy-constructs the page's own list from the settings' list, replacing any earlier copy; edits
  // here touch only this copy until Store.
  badNames_.emplace(ini.badNames);
  // A fresh load leaves nothing here unsent.
  badNamesEdited_ = false;
  // Creating rows and setting their flags emits itemChanged; the flag makes NameEdited ignore
  // those.
  fillingNames_ = true;
  names_->clear();
  for (const CBadNameMember& m : badNames_->List()) {
    auto* item = new QTreeWidgetItem(names_, QStringList{Text(m.name)});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  }
  fillingNames_ = false;

  noBadNamesAnnounce_->setChecked(ini.noBadNamesAnnounce != 0);
  allTourists_->setChecked(ini.allTourists != 0);
  floodLines_->setText(QString::number(ini.floodLines.Get()));
  floodSeconds_->setText(QString::number(ini.floodSeconds.Get()));
  maxRepeat_->setText(QString::number(ini.maxRepeat.Get()));
  maxCaps_->setText(QString::number(ini.maxCaps.Get()));
  maxIdle_->setText(QString::number(ini.maxIdle.Get()));

  secureArea_->setChecked(ini.secureArea != 0);
  secureRadius_->setText(QString::number(ini.secureRadius.Get()));
  secEjectFullArea_->setChecked(ini.secEjectFullArea != 0);
  // The warning radius edit holds secWarnFullRadius, and Store writes it back to the same setting.
  secWarnRadius_->setText(QString::number(ini.secWarnFullRadius.Get()));
  secWarnFullArea_->setChecked(ini.secWarnFullArea != 0);
  secureAccess_->setText(Text(ini.secureAccess.Get()));
  secWarnMsg_->setText(Text(ini.secWarnMsg.Get()));
  secWhisperWarn_->setChecked(ini.secWhisperWarnMsg != 0);
  secEjectMsg_->setText(Text(ini.secEjectMsg.Get()));
  secWhisperEject_->setChecked(ini.secWhisperEjectMsg != 0);

  raidArrivals_->setText(QString::number(ini.raidArrivals.Get()));
  raidSeconds_->setText(QString::number(ini.raidSeconds.Get()));
  raidSame_->setText(QString::number(ini.raidSame.Get()));
  raidMinutes_->setText(QString::number(ini.raidMinutes.Get()));
  raidTourists_->setChecked(ini.raidTourists != 0);
  raidMsg_->setText(Text(ini.raidMsg.Get()));
  dryRun_->setChecked(ini.dryRun != 0);
  // Loaded values may put the warning radius inside the area or change which controls apply.
  UpdateSecureArea();
}

void CEjectionPage::AddName() {
  // Creating the item and setting its flags emits itemChanged, which NameEdited must not take as a
  // user edit.
  fillingNames_ = true;
  auto* item = new QTreeWidgetItem(names_, QStringList{kNewBadName});
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  fillingNames_ = false;
  // The new row enters the list at once with its placeholder text, so a Store before the editor
  // closes still carries it.
  RebuildNames();
  badNamesEdited_ = true;
  // Leaves the new row as the only selected and current item before its editor opens.
  names_->clearSelection();
  names_->setCurrentItem(item);
  names_->editItem(item, 0);
  MarkChanged();
}

void CEjectionPage::EditName() {
  // Only a current row that is also selected is edited, so a current row left over after
  // deselecting is not opened.
  if (QTreeWidgetItem* item = names_->currentItem(); item && item->isSelected()) {
    names_->editItem(item, 0);
  }
}

void CEjectionPage::DeleteNames() {
  // The selected items are collected before any is deleted; deleting an item takes it out of the
  // tree.
  const QList<QTreeWidgetItem*> selected = names_->selectedItems();
  // With nothing selected, no change is marked.
  if (selected.isEmpty()) return;
  for (QTreeWidgetItem* item : selected) delete item;
  // The remaining rows become the list, in their order.
  RebuildNames();
  badNamesEdited_ = true;
  MarkChanged();
}

void CEjectionPage::NameEdited(QTreeWidgetItem* item) {
  // Changes made by code while filling, adding or restoring a row.
  if (fillingNames_) return;
  // The old text can be found only when a list was loaded.
  if (item->text(0).trimmed().isEmpty() && badNames_) {
    // An edit that leaves no text changes nothing.
    const int row = names_->indexOfTopLevelItem(item);
    // A row outside the list is left as it is.
    if (row >= 0 && row < badNames_->List().Count()) {
      // Restoring the text emits itemChanged again; the flag keeps that from coming back here.
      fillingNames_ = true;
      item->setText(0, Text(std::next(badNames_->List().begin(), row)->name));
      fillingNames_ = false;
    }
    return;
  }
  // An accepted edit replaces the whole list from the tree.
  RebuildNames();
  badNamesEdited_ = true;
  MarkChanged();
}

void CEjectionPage::RebuildNames() {
  // Before the first Load there is no list to rebuild.
  if (!badNames_) return;
  // Cleared and refilled from every row in order, so after each accepted edit the list matches the
  // tree row for row.
  badNames_->List().Clear();
  for (int i = 0; i < names_->topLevelItemCount(); ++i) {
    badNames_->Add(names_->topLevelItem(i)->text(0).toStdString());
  }
}

void CEjectionPage::UpdateSecureArea() {
  const bool active = secureArea_->isChecked();
  const bool ejectFull = secEjectFullArea_->isChecked();
  const bool warnFull = secWarnFullArea_->isChecked();
  // These depend only on the master switch.
  for (QWidget* w : std::initializer_list<QWidget*>{secureAccess_, secWarnMsg_, secWhisperWarn_,
                                                    secEjectMsg_, secWhisperEject_,
                                                    secEjectFullArea_}) {
    w->setEnabled(active);
  }
  // Ejecting over the full detection range leaves no use for the area radius or the warning's
  // range, so they are disabled; a full-range warning also disables the warning radius.
  secureRadius_->setEnabled(active && !ejectFull);
  secWarnFullArea_->setEnabled(active && !ejectFull);
  secWarnRadius_->setEnabled(active && !ejectFull && !warnFull);
  // Only when both radii are in use is the warning pushed outside the area: area 50 with warning
  // 30 gives warning 51, while a warning of 51 or more stays.
  if (active && !ejectFull && !warnFull) {
    const int area = DigitsValue(secureRadius_);
    // Requiring area below INT_MAX keeps area + 1 from overflowing; a radius too long for a
    // setting reads as the largest value and is skipped.
    if (area < INT_MAX && DigitsValue(secWarnRadius_) < area + 1) {
      secWarnRadius_->setText(QString::number(area + 1));
    }
  }
}

std::function<void(corvane::CRobot&)> CEjectionPage::Store(bool apply) {
  // Applies the warning-radius correction first, so the stored value is the one the page shows.
  UpdateSecureArea();
  // Every value is read here, where the widgets live, so the returned function never touches them.
  struct Values {
    int floodLines, floodSeconds, maxRepeat, maxCaps, maxIdle;
    bool noBadNamesAnnounce, allTourists, secureArea;
    int secureRadius;
    std::string secureAccess, secWarnMsg, secEjectMsg;
    bool secWhisperEject, secWhisperWarn, secEjectFullArea, secWarnFullArea;
    int secWarnRadius;
    int raidArrivals, raidSeconds, raidSame, raidMinutes;
    bool raidTourists;
    std::string raidMsg;
    bool dryRun;
  };
  Values v{DigitsValue(floodLines_),
           DigitsValue(floodSeconds_),
           DigitsValue(maxRepeat_),
           DigitsValue(maxCaps_),
           DigitsValue(maxIdle_),
           noBadNamesAnnounce_->isChecked(),
           allTourists_->isChecked(),
           secureArea_->isChecked(),
           DigitsValue(secureRadius_),
           secureAccess_->text().toStdString(),
           secWarnMsg_->text().toStdString(),
           secEjectMsg_->text().toStdString(),
           secWhisperEject_->isChecked(),
           secWhisperWarn_->isChecked(),
           secEjectFullArea_->isChecked(),
           secWarnFullArea_->isChecked(),
           DigitsValue(secWarnRadius_),
           DigitsValue(raidArrivals_),
           DigitsValue(raidSeconds_),
           DigitsValue(raidSame_),
           DigitsValue(raidMinutes_),
           raidTourists_->isChecked(),
           raidMsg_->text().toStdString(),
           dryRun_->isChecked()};
  // The list travels as a detached copy, and only when it was edited here
  // (as on the World page).
  std::shared_ptr<const CBadNameList> names;
  // Copied now, so later edits on the page do not reach a function already handed out.
  if (badNamesEdited_ && badNames_) names = std::make_shared<CBadNameList>(*badNames_);
  // Only an applying store clears the flag: a store without apply leaves it set, so the next
  // applying store sends the list again.
  if (apply) badNamesEdited_ = false;
  // The function owns its copies; names stays null when the list was not edited, and the settings'
  // list is then left as it is.
  return [apply, v = std::move(v), names](corvane::CRobot& robot) {
    CIniData& ini = robot.Ini();
    ini.floodLines.Set(v.floodLines);
    ini.floodSeconds.Set(v.floodSeconds);
    ini.maxRepeat.Set(v.maxRepeat);
    ini.maxCaps.Set(v.maxCaps);
    ini.maxIdle.Set(v.maxIdle);
    if (names) ini.badNames.CopyFrom(*names);
    ini.noBadNamesAnnounce.Set(v.noBadNamesAnnounce);
    ini.allTourists.Set(v.allTourists);
    ini.secureArea.Set(v.secureArea);
    ini.secureRadius.Set(v.secureRadius);
    ini.secureAccess.Set(v.secureAccess);
    ini.secWarnMsg.Set(v.secWarnMsg);
    ini.secEjectMsg.Set(v.secEjectMsg);
    ini.secWhisperEjectMsg.Set(v.secWhisperEject);
    ini.secWhisperWarnMsg.Set(v.secWhisperWarn);
    ini.secEjectFullArea.Set(v.secEjectFullArea);
    ini.secWarnFullArea.Set(v.secWarnFullArea);
    ini.secWarnFullRadius.Set(v.secWarnRadius);
    ini.raidArrivals.Set(v.raidArrivals);
    ini.raidSeconds.Set(v.raidSeconds);
    ini.raidSame.Set(v.raidSame);
    ini.raidMinutes.Set(v.raidMinutes);
    ini.raidTourists.Set(v.raidTourists);
    ini.raidMsg.Set(v.raidMsg);
    ini.dryRun.Set(v.dryRun);
    // Without apply, the values are written but no change is recorded and no checks run.
    if (!apply) return;
    ini.AddChange();
    // After the change is recorded, the ejection checks run against the new values.
    robot.RunEjectionChecks();
  };
}
