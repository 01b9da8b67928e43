/*
 * Builds the settings page for the midi rotation and keeps a detached working copy of the midi
 * list. Load fills that copy from the settings, and the list buttons, the entry dialog and the
 * Advanced handler edit it. Every list edit goes through midiList_, sets listEdited_ and then
 * calls Refill, which rebuilds the tree from the copy, so tree rows and list members stay in the
 * same order and a row number maps to a member by walking the list. Store snapshots every control
 * into a closure that later writes them into the robot's settings; only with apply does it record
 * a change, reset the edit flags and notify the robot.
 */
#include "ui/midi_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "engine/robot.h"
#include "ui/digits_edit.h"
#include "ui/engine_link.h"
#include "ui/midi_edit_dialog.h"
#include "ui/elided_tips.h"

namespace {

// Walks the linked list from its head, one step per row, so row 2 follows next twice and lands on
// the third member. A negative row, an unloaded list or a row past the end gives null.
CMidiMember* MemberAt(std::optional<CIniMidiList>& list, int row) {
  if (row < 0 || !list) return nullptr;
  CMidiMember* m = list->List().Head();
  for (; m && row > 0; --row) m = m->next;
  return m;
}

}  // namespace

// A '/' anywhere wins over a backslash, so "a\b/c.mid" gives "c.mid"; an address ending in a
// separator gives an empty name.
QString CMidiPage::ShortName(const QString& url) {
  int cut = url.lastIndexOf('/');
  if (cut < 0) cut = url.lastIndexOf('\\');
  return cut < 0 ? url : url.mid(cut + 1);
}

// Up to 60 seconds prints plain and up to 3600 prints m:ss: 60 gives "60", 61 gives "1:01", 3600
// gives "60:00", and 3661 gives "1:01:01" (3661 / 3600 = 1, 61 % 60 = 1, 3661 % 60 = 1).
QString CMidiPage::PlayingTimeText(long long seconds) {
  if (seconds < 61) return QString::number(seconds);
  if (seconds < 3601) {
    return QString::asprintf("%lld:%02lld", seconds / 60, seconds % 60);
  }
  return QString::asprintf("%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// Creates every control with the page as owner, wires its signals and lays it out, then sets the
// initial enabled state and total before any Load.
CMidiPage::CMidiPage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kMidiPage, "Midi", parent) {
  // Makes a page-owned push button tagged with a help id; callers connect its click themselves.
  auto button = [this](int id, const char* caption) {
    auto* b = new QPushButton(caption, this);
    help::SetHelpId(b, id);
    return b;
  };
  // The field marks the page changed only on user typing: textEdited is not emitted by setText, so
  // Load does not mark the page changed.
  auto lineEdit = [this](int id) {
    auto* edit = new QLineEdit(this);
    help::SetHelpId(edit, id);
    connect(edit, &QLineEdit::textEdited, this, &CMidiPage::MarkChanged);
    return edit;
  };

  // The file list.
  auto* files = new QGroupBox("File List", this);
  list_ = new QTreeWidget(files);
  ShowCutTextsAsTips(list_);
  list_->setColumnCount(1);
  list_->setHeaderLabels({"MIDI URL"});
  list_->setRootIsDecorated(false);
  // Several rows can be selected for Delete, while Edit and Move Up act only on the current item.
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  help::SetHelpId(list_, 1027);
  add_ = button(1007, "Add");
  edit_ = button(1008, "Edit");
  moveUp_ = button(1012, "Move Up");
  delete_ = button(1224, "Delete");
  // Row -1 tells OpenDialog to create a new entry instead of editing one.
  connect(add_, &QPushButton::clicked, this, [this] { OpenDialog(-1); });
  connect(edit_, &QPushButton::clicked, this, [this] {
    QTreeWidgetItem* item = list_->currentItem();
    // The current item can remain after the selection is cleared, so it must also be selected to
    // count as the target.
    if (item && item->isSelected()) OpenDialog(list_->indexOfTopLevelItem(item));
  });
  connect(list_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { OpenDialog(list_->indexOfTopLevelItem(item)); });
  connect(moveUp_, &QPushButton::clicked, this, &CMidiPage::MoveUp);
  connect(delete_, &QPushButton::clicked, this, &CMidiPage::DeleteSelected);
  auto* fileButtons = new QVBoxLayout;
  for (QPushButton* b : {add_, edit_, moveUp_, delete_}) fileButtons->addWidget(b);
  fileButtons->addStretch();
  auto* filesLayout = new QHBoxLayout(files);
  filesLayout->addWidget(list_, 1);
  filesLayout->addLayout(fileButtons);

  // Recognition of the midi objects.
  auto* recognition = new QGroupBox("Midi Object Recognition", this);
  active_ = new QCheckBox("active", recognition);
  help::SetHelpId(active_, 1115);
  model_ = lineEdit(1005);
  descr_ = lineEdit(1010);
  all_ = new QCheckBox("all", recognition);
  help::SetHelpId(all_, 1114);
  // Toggling active first enables or disables the recognition fields, then flags the recognition
  // as changed.
  connect(active_, &QCheckBox::clicked, this, [this] {
    UpdateRecognition();
    RecognitionChanged();
  });
  connect(all_, &QCheckBox::clicked, this, &CMidiPage::RecognitionChanged);
  connect(model_, &QLineEdit::textEdited, this, &CMidiPage::RecognitionChanged);
  connect(descr_, &QLineEdit::textEdited, this, &CMidiPage::RecognitionChanged);
  auto* recognitionLayout = new QGridLayout(recognition);
  recognitionLayout->addWidget(active_, 0, 0, 1, 3);
  recognitionLayout->addWidget(new QLabel("Model", recognition), 1, 0);
  recognitionLayout->addWidget(model_, 1, 1, 1, 2);
  recognitionLayout->addWidget(new QLabel("Description", recognition), 2, 0);
  recognitionLayout->addWidget(descr_, 2, 1);
  recognitionLayout->addWidget(all_, 2, 2);

  // The command and the rotation.
  auto* command = new QGroupBox("Midi command", this);
  action_ = lineEdit(1011);
  action_->setPlaceholderText("Use %s for Midi Filename");
  inSequence_ = new QRadioButton("in sequence", command);
  help::SetHelpId(inSequence_, 1203);
  atRandom_ = new QRadioButton("at random", command);
  help::SetHelpId(atRandom_, 1040);
  connect(inSequence_, &QRadioButton::clicked, this, &CMidiPage::MarkChanged);
  connect(atRandom_, &QRadioButton::clicked, this, &CMidiPage::MarkChanged);
  // The interval is the seconds used by members without their own time. textChanged also fires on
  // Load's setText, so the total is recomputed either way.
  time_ = DigitsOnly(lineEdit(1227));
  time_->setMaximumWidth(80);
  connect(time_, &QLineEdit::textChanged, this, &CMidiPage::UpdateTotal);
  announcement_ = lineEdit(1228);
  announcement_->setPlaceholderText("%s = short, %S = long midi name");
  auto* commandLayout = new QGridLayout(command);
  commandLayout->addWidget(new QLabel("Action", command), 0, 0);
  commandLayout->addWidget(action_, 0, 1, 1, 3);
  commandLayout->addWidget(inSequence_, 1, 1);
  commandLayout->addWidget(atRandom_, 1, 2);
  commandLayout->addWidget(new QLabel("Time Interval", command), 2, 0);
  commandLayout->addWidget(time_, 2, 1);
  commandLayout->addWidget(new QLabel("Announcement", command), 3, 0);
  commandLayout->addWidget(announcement_, 3, 1, 1, 3);

  // The timing dialog comes with its own handler; until then the button
  // does nothing.
  advancedButton_ = button(1214, "Advanced");
  // Stays disabled until SetAdvancedHandler supplies a callable.
  advancedButton_->setEnabled(false);
  connect(advancedButton_, &QPushButton::clicked, this, [this] {
    // Does nothing before Load has created the working list.
    if (!advanced_ || !midiList_) return;
    // The handler may answer after the page is gone; the QPointer is then null and the callback
    // does nothing.
    QPointer<CMidiPage> self(this);
    advanced_(*midiList_, [self](const CIniMidiList& result) {
      if (!self) return;
      // The result replaces the working list's contents, counts as a list edit and is redrawn.
      if (self->midiList_) self->midiList_->CopyFrom(result);
      self->listEdited_ = true;
      self->Refill();
      self->MarkChanged();
    });
  });

  total_ = new QLabel(this);
  help::SetHelpId(total_, 1116);
  objectCount_ = new QLabel("0", this);
  help::SetHelpId(objectCount_, 1117);
  status_ = new QLabel(this);
  help::SetHelpId(status_, 1092);
  connect(&engine, &CEngineLink::midiObjectCount, this,
          [this](int count) { objectCount_->setText(QString::number(count)); });
  connect(&engine, &CEngineLink::midiStatusText, this,
          [this](const QString& text) { status_->setText(text); });

  auto* readOuts = new QGridLayout;
  readOuts->addWidget(new QLabel("Total Midi playing time", this), 0, 0);
  readOuts->addWidget(total_, 0, 1);
  readOuts->addWidget(new QLabel("Number of midi objects found", this), 1, 0);
  readOuts->addWidget(objectCount_, 1, 1);
  readOuts->addWidget(advancedButton_, 0, 2);
  readOuts->setColumnStretch(3, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(files, 1);
  auto* groups = new QHBoxLayout;
  groups->addWidget(recognition);
  groups->addWidget(command);
  layout->addLayout(groups);
  layout->addLayout(readOuts);
  layout->addWidget(status_);
  UpdateRecognition();
  UpdateTotal();
}

CMidiEditDlg* CMidiPage::EntryDialog() const { return dialog_; }

// An empty handler disables the button again.
void CMidiPage::SetAdvancedHandler(AdvancedHandler handler) {
  advanced_ = std::move(handler);
  advancedButton_->setEnabled(static_cast<bool>(advanced_));
}

// Replaces the working copy with the settings' list and clears both edit flags. A midiPlaySeq of 1
// selects "at random", and any other value selects "in sequence". Refill runs last, so the total
// uses the freshly loaded list and interval.
void CMidiPage::Load(const CIniData& ini) {
  midiList_.emplace(ini.midiList);
  listEdited_ = false;
  model_->setText(QString::fromStdString(ini.midiModel.Get()));
  descr_->setText(QString::fromStdString(ini.midiDescr.Get()));
  action_->setText(QString::fromStdString(ini.midiAction.Get()));
  (ini.midiPlaySeq == 1 ? atRandom_ : inSequence_)->setChecked(true);
  time_->setText(QString::number(ini.midiTime.Get()));
  active_->setChecked(ini.midiActive != 0);
  all_->setChecked(ini.midiAllDescriptions != 0);
  announcement_->setText(QString::fromStdString(ini.midiAnnouncement.Get()));
  recognitionChanged_ = false;
  UpdateRecognition();
  Refill();
}

// Shows only the ShortName of each address. It then selects selectedRow when that row exists; the
// default -1 matches no item, so nothing is selected.
void CMidiPage::Refill(int selectedRow) {
  list_->clear();
  if (!midiList_) return;
  for (const CMidiMember& m : midiList_->List()) {
    new QTreeWidgetItem(list_, QStringList{ShortName(QString::fromStdString(m.url))});
  }
  if (QTreeWidgetItem* item = list_->topLevelItem(selectedRow)) {
    list_->setCurrentItem(item);
    item->setSelected(true);
  }
  UpdateTotal();
}

// A member with a positive time counts its own seconds; a member with 0 or less counts the
// interval. For example, times 90, 0 and 0 with an interval of 30 total 150, shown as "2:30".
void CMidiPage::UpdateTotal() {
  const long long interval = DigitsValue(time_);
  long long total = 0;
  if (midiList_) {
    for (const CMidiMember& m : midiList_->List()) total += m.time > 0 ? m.time : interval;
  }
  total_->setText(PlayingTimeText(total));
}

void CMidiPage::UpdateRecognition() {
  const bool on = active_->isChecked();
  model_->setEnabled(on);
  descr_->setEnabled(on);
  all_->setEnabled(on);
}

void CMidiPage::RecognitionChanged() {
  recognitionChanged_ = true;
  MarkChanged();
}

// Allows only one entry dialog at a time, because dialog_ is a QPointer that becomes null when the
// dialog deletes itself on close. A row that no longer maps to a member is ignored. open() shows
// the dialog without blocking, and its result reaches DialogFinished together with the row
// captured here.
void CMidiPage::OpenDialog(int row) {
  if (dialog_) return;
  const CMidiMember* member = MemberAt(midiList_, row);
  if (row >= 0 && !member) return;
  dialog_ = new CMidiEditDlg(this);
  dialog_->setAttribute(Qt::WA_DeleteOnClose);
  if (member) dialog_->SetEntry(QString::fromStdString(member->url), member->time);
  connect(dialog_, &QDialog::finished, this,
          [this, row](int result) { DialogFinished(row, result); });
  dialog_->open();
}

// A cancelled dialog changes nothing. When adding, an empty address is dropped and a new member is
// appended and selected as the last row. When editing, the member at the captured row is
// overwritten; if that row no longer exists, nothing changes and the page is not marked.
void CMidiPage::DialogFinished(int row, int result) {
  if (!dialog_ || result != QDialog::Accepted) return;
  const std::string url = dialog_->Url().toStdString();
  const int time = dialog_->Time();
  if (row < 0) {
    if (url.empty()) return;
    if (!midiList_) return;
    midiList_->Add(url, time);
    Refill(midiList_->Count() - 1);
  } else if (CMidiMember* m = MemberAt(midiList_, row)) {
    m->url = url;
    m->time = time;
    Refill(row);
  } else {
    return;
  }
  listEdited_ = true;
  MarkChanged();
}

// Acts only on a selected current row, and row 0 has nothing above it. The moved entry is
// reselected at row - 1, so repeated clicks keep moving the same member upward.
void CMidiPage::MoveUp() {
  QTreeWidgetItem* item = list_->currentItem();
  if (!item || !item->isSelected()) return;
  const int row = list_->indexOfTopLevelItem(item);
  CMidiMember* m = MemberAt(midiList_, row);
  if (!m || row == 0) return;
  midiList_->MoveUp(m);
  listEdited_ = true;
  list_->clearSelection();
  Refill(row - 1);
  MarkChanged();
}

void CMidiPage::DeleteSelected() {
  if (!midiList_) return;
  // Rows and members run in the same order: one walk finds them all.
  std::vector<CMidiMember*> doomed;
  CMidiMember* m = midiList_->List().Head();
  for (int row = 0; m && row < list_->topLevelItemCount(); ++row, m = m->next) {
    if (list_->topLevelItem(row)->isSelected()) doomed.push_back(m);
  }
  // With nothing selected, the page stays unchanged.
  if (doomed.empty()) return;
  // Members are collected first and removed afterwards, so removal cannot disturb the walk that
  // found them.
  for (CMidiMember* d : doomed) midiList_->List().Remove(d);
  listEdited_ = true;
  Refill();
  MarkChanged();
}

// Reads every control now and returns a closure that writes the values into the robot's settings
// when it runs. With apply, the interval is raised to at least 1 and written back to the field, so
// an empty or 0 field becomes 1. Without apply, the raw value is stored and no flag is reset, so a
// later apply still sees the pending edits.
std::function<void(corvane::CRobot&)> CMidiPage::Store(bool apply) {
  int time = DigitsValue(time_);
  // Captured before apply resets it, so the closure reports whether recognition was edited since
  // the last apply.
  const bool recognitionChanged = recognitionChanged_;
  if (apply) {
    time = std::max(time, 1);
    time_->setText(QString::number(time));
    recognitionChanged_ = false;
  }
  // The list goes back only when it was edited here: an unchanged page
  // leaves the rotation's progress alone.
  std::shared_ptr<const CIniMidiList> list;
  // A shared snapshot, so later page edits cannot reach the closure's list. Without an edit, null
  // leaves the settings' list untouched.
  if (listEdited_ && midiList_) list = std::make_shared<CIniMidiList>(*midiList_);
  if (apply) listEdited_ = false;
  return [apply, time, recognitionChanged, list, model = model_->text().toStdString(),
          descr = descr_->text().toStdString(), action = action_->text().toStdString(),
          atRandom = atRandom_->isChecked(), active = active_->isChecked(),
          all = all_->isChecked(),
          announcement = announcement_->text().toStdString()](corvane::CRobot& robot) {
    CIniData& ini = robot.Ini();
    // Read before midiActive is overwritten, so the robot learns the previous state.
    const bool wasActive = ini.midiActive != 0;
    ini.midiModel.Set(model);
    ini.midiDescr.Set(descr);
    ini.midiAction.Set(action);
    if (list) ini.midiList.CopyFrom(*list);
    ini.midiPlaySeq.Set(atRandom ? 1 : 0);
    ini.midiTime.Set(time);
    ini.midiActive.Set(active);
    ini.midiAllDescriptions.Set(all);
    ini.midiAnnouncement.Set(announcement);
    // Without apply, the values are written but no change is recorded and the robot is not
    // notified.
    if (!apply) return;
    ini.AddChange();
    robot.MidiSettingsApplied(recognitionChanged, wasActive);
  };
}
