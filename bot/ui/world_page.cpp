/*
 * Shows and edits the world settings schedule. Load builds schedule_ from the settings; Add, Edit
 * and Delete change that copy, set scheduleEdited_ and redraw the list with Refill, which sorts
 * the copy so that rows and list entries share one order. Store hands the active flag, the time
 * base and, only when edited, a copy of the schedule to the engine's thread. The clock label is
 * asked of the engine every ten seconds and whenever the options change, and is set when the
 * answer comes back.
 */
#include "ui/world_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "engine/robot.h"
#include "ui/engine_link.h"
#include "ui/world_clock.h"
#include "ui/world_set_editor.h"
#include "ui/world_set_rows.h"
#include "ui/elided_tips.h"

namespace {

// Starting widths in pixels, per column of kWorldSetColumns, until the page
// is shown and the columns are fitted to its width.
constexpr int kColumnWidths[] = {108, 108, 108, 108, 120, 168, 120, 120, 120, 120, 60};
// The clock shows minutes, so a query every 10 seconds keeps it close.
constexpr int kClockMs = 10000;

// Opened without blocking, and deleted when closed.
void ShowMessage(QWidget* parent, const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Information, "Corvane", text, QMessageBox::Ok, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace

CWorldPage::CWorldPage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kWorldPage, "World", parent) {
  auto* scheduleLabel = new QLabel("World Settings Schedule", this);
  help::SetHelpId(scheduleLabel, 1120);
  active_ = new QCheckBox("active", this);
  help::SetHelpId(active_, 1090);
  auto* timeLabel = new QLabel("Current Time", this);
  help::SetHelpId(timeLabel, 1121);
  clock_ = new QLabel("N/A", this);
  help::SetHelpId(clock_, 1209);

  list_ = new QTreeWidget(this);
  ShowCutTextsAsTips(list_);
  list_->setColumnCount(kWorldSetColumns.size());
  list_->setHeaderLabels(kWorldSetColumns);
  list_->setRootIsDecorated(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Without a stretched last section the widths set by FitColumns stay as set.
  list_->header()->setSectionsMovable(true);
  list_->header()->setStretchLastSection(false);
  for (int i = 0; i < static_cast<int>(std::size(kColumnWidths)); ++i) {
    list_->setColumnWidth(i, kColumnWidths[i]);
    // Fitted columns may cut their captions.
    list_->headerItem()->setToolTip(i, kWorldSetColumns[i]);
  }
  help::SetHelpId(list_, 1069);

  add_ = new QPushButton("Add", this);
  help::SetHelpId(add_, 1242);
  edit_ = new QPushButton("Edit", this);
  help::SetHelpId(edit_, 1243);
  delete_ = new QPushButton("Delete", this);
  help::SetHelpId(delete_, 1244);
  connect(add_, &QPushButton::clicked, this, &CWorldPage::AddEntry);
  connect(edit_, &QPushButton::clicked, this, &CWorldPage::EditEntry);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, &CWorldPage::EditEntry);
  connect(delete_, &QPushButton::clicked, this, &CWorldPage::DeleteEntries);

  timeBase_ = new QGroupBox("Time Based on", this);
  help::SetHelpId(timeBase_, 1212);
  botStartup_ = new QRadioButton("Bot Startup (restart immediately)", timeBase_);
  help::SetHelpId(botStartup_, 1062);
  vrt_ = new QRadioButton("VRT (restart after 24 hours)", timeBase_);
  help::SetHelpId(vrt_, 1206);
  auto* timeBaseLayout = new QVBoxLayout(timeBase_);
  timeBaseLayout->addWidget(botStartup_);
  timeBaseLayout->addWidget(vrt_);

  // clicked fires on the user's clicks, not on setChecked, so Load marks nothing changed. The time
  // base only matters while the schedule is active.
  connect(active_, &QCheckBox::clicked, this, [this] {
    timeBase_->setEnabled(active_->isChecked());
    Refill();
    RefreshClock();
    MarkChanged();
  });
  for (QRadioButton* b : {botStartup_, vrt_}) {
    connect(b, &QRadioButton::clicked, this, [this] {
      Refill();
      RefreshClock();
      MarkChanged();
    });
  }
  auto* clockTimer = new QTimer(this);
  connect(clockTimer, &QTimer::timeout, this, &CWorldPage::RefreshClock);
  clockTimer->start(kClockMs);

  auto* top = new QHBoxLayout;
  top->addWidget(scheduleLabel);
  top->addWidget(active_);
  top->addStretch();
  top->addWidget(timeLabel);
  top->addWidget(clock_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add_);
  buttons->addWidget(edit_);
  buttons->addWidget(delete_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  layout->addWidget(timeBase_);
}

void CWorldPage::showEvent(QShowEvent* event) {
  CSettingsPage::showEvent(event);
  // Columns are fitted only on the first show; later shows keep whatever widths the owner set.
  if (columnsFitted_) return;
  columnsFitted_ = true;
  // After the layout has given the list its width.
  QTimer::singleShot(0, this, &CWorldPage::FitColumns);
}

// Every column in sight: "Time" as wide as its text, the others sharing the
// rest in the proportions of their starting widths. Cut texts show whole as
// tooltips; the owner may still widen any column.
void CWorldPage::FitColumns() {
  // With eleven columns the starting widths before the last add up to 1200, so at least 400 pixels
  // of room are needed. With a 1000 pixel viewport and a Time width of 64, available is 934 and
  // the first column gets 934 * 108 / 1200 = 84; rounding down may leave a few pixels unused.
  const int last = list_->columnCount() - 1;
  const QFontMetrics metrics = list_->fontMetrics();
  const int timeWidth =
      std::max(metrics.horizontalAdvance(kWorldSetColumns.last()), metrics.horizontalAdvance("00:00")) + 24;
  int available = list_->viewport()->width() - timeWidth - 2;
  int weights = 0;
  for (int i = 0; i < last; ++i) weights += kColumnWidths[i];
  if (available < weights / 3) return;  // too narrow to be worth it: keep the scroll bar
  for (int i = 0; i < last; ++i) list_->setColumnWidth(i, available * kColumnWidths[i] / weights);
  list_->setColumnWidth(last, timeWidth);
}

void CWorldPage::Load(const CIniData& ini) {
  // The page edits its own schedule built from the settings; the settings change only through
  // Store. A timeBase of 0 is Bot Startup, any other value VRT.
  schedule_.emplace(ini.worldSetList);
  active_->setChecked(ini.worldSetActive != 0);
  (ini.timeBase == 0 ? botStartup_ : vrt_)->setChecked(true);
  timeBase_->setEnabled(active_->isChecked());
  Refill();
  RefreshClock();
}

void CWorldPage::Refill() {
  // The scroll position survives the rebuild.
  const int scroll = list_->verticalScrollBar()->value();
  list_->clear();
  if (!schedule_) return;
  // Sorted before the rows are made, so row order matches the list order that EntryOfRow and
  // DeleteEntries walk.
  schedule_->Sort();
  for (const QStringList& row :
       WorldSetRows(*schedule_, botStartup_->isChecked(), active_->isChecked())) {
    new QTreeWidgetItem(list_, row);
  }
  list_->verticalScrollBar()->setValue(scroll);
}

// Row 2 is the third entry; null for a negative row, a row past the end, or no schedule.
CWorldSetMember* CWorldPage::EntryOfRow(int row) {
  if (!schedule_ || row < 0) return nullptr;
  for (CWorldSetMember& m : schedule_->List()) {
    if (row-- == 0) return &m;
  }
  return nullptr;
}

void CWorldPage::OpenEditor(const CWorldSetMember& entry, std::function<void(const CWorldSetMember&)> accepted) {
  // The editor deletes itself on close; only an accepted edit reaches the callback, marks the
  // schedule edited and redraws the list.
  auto* editor = new CWorldSettingsPages(Engine(), entry, this);
  editor->setAttribute(Qt::WA_DeleteOnClose);
  connect(editor, &QDialog::accepted, this, [this, editor, accepted = std::move(accepted)] {
    accepted(editor->Result());
    scheduleEdited_ = true;
    MarkChanged();
    Refill();
  });
  editor->open();
}

void CWorldPage::AddEntry() {
  if (!schedule_) return;
  // A new entry starts from a default member.
  OpenEditor(CWorldSetMember{}, [this](const CWorldSetMember& result) { schedule_->Add(result); });
}

void CWorldPage::EditEntry() {
  QTreeWidgetItem* item = list_->currentItem();
  // Double clicks land here too and act on the current item.
  CWorldSetMember* entry = item ? EntryOfRow(list_->indexOfTopLevelItem(item)) : nullptr;
  if (!entry) {
    ShowMessage(this, "Unable to locate world entry.");
    return;
  }
  // The entry is found again by its place when the editor closes: the list
  // does not change while the modal editor is open.
  const int row = list_->indexOfTopLevelItem(item);
  OpenEditor(*entry, [this, row](const CWorldSetMember& result) {
    if (CWorldSetMember* target = EntryOfRow(row)) *target = result;
  });
}

void CWorldPage::DeleteEntries() {
  QList<QTreeWidgetItem*> selected = list_->selectedItems();
  if (selected.isEmpty() || !schedule_) {
    ShowMessage(this, "Please choose an item to delete.");
    return;
  }
  // Rows show the entries in the list's order: one walk finds them all.
  std::vector<CWorldSetMember*> doomed;
  // Pointers are gathered first and removed after the walk, so the walk never goes over a list it
  // is changing.
  int row = 0;
  for (CWorldSetMember& m : schedule_->List()) {
    // Stops where the rows end, if the list holds more entries than rows.
    if (row >= list_->topLevelItemCount()) break;
    if (list_->topLevelItem(row++)->isSelected()) doomed.push_back(&m);
  }
  for (CWorldSetMember* m : doomed) schedule_->List().Remove(m);
  scheduleEdited_ = true;
  Refill();
  MarkChanged();
}

void CWorldPage::RefreshClock() {
  const bool startup = botStartup_->isChecked();
  // The radio button's state, not the applied setting, picks the base, so the clock previews an
  // unapplied change; startup is copied because the query runs on the engine's thread.
  Engine().Query<std::optional<int>>(
      [startup](corvane::CRobot& robot) { return ScheduleMinuteNow(robot, startup); }, this,
      [this](std::optional<int> minute) { clock_->setText(ClockText(minute)); });
}

std::function<void(corvane::CRobot&)> CWorldPage::Store(bool apply) {
  // The schedule goes back only when it was edited here, so that an
  // unchanged page never resets what the engine applied last.
  std::shared_ptr<CWorldSetList> schedule;
  // The copy taken now is what the engine receives, whatever the page does afterwards.
  if (scheduleEdited_ && schedule_) schedule = std::make_shared<CWorldSetList>(*schedule_);
  // Only Apply clears the edited mark; the store on closing leaves it set.
  if (apply) scheduleEdited_ = false;
  // Values are captured now, on the page's thread; the closure runs later on the engine's thread.
  return [apply, active = active_->isChecked(), timeBase = vrt_->isChecked() ? 1 : 0,
          schedule](corvane::CRobot& robot) {
    CIniData& ini = robot.Ini();
    ini.timeBase.Set(timeBase);
    ini.worldSetActive.Set(active);
    if (schedule) ini.worldSetList.CopyFrom(*schedule);
    if (!apply) return;
    // Counts one settings change, and checks the schedule at once only while it is active.
    ini.AddChange();
    if (active) robot.CheckWorldSchedule();
  };
}
