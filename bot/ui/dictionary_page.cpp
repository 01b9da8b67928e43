/*
 * Shows a working copy of the dictionary in a sortable list, edits that copy with the dictui
 * helpers, and gives the copy and the dictset settings back to the engine through the closure
 * Store returns. Load takes a fresh copy and clears the edit flag. Each command changes copy_,
 * then calls Refill to rebuild the rows and MarkDictionaryEdited to flag the change. While an
 * editor or a question box is open, busy_ turns away other commands and defers engine notices
 * through refreshPending_; EndBusy replays them. copyGeneration_ lets FetchEngineCopy drop an
 * engine copy that arrives after the owner edited or applied.
 */
#include "ui/dictionary_page.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdlib>
#include <set>

#include "config/dict_event.h"
#include "config/ini_data.h"
#include "engine/robot.h"
#include "ui/dict_edit_dialog.h"
#include "ui/dict_edits.h"
#include "ui/dict_event_icons.h"
#include "ui/dict_sort.h"
#include "ui/dict_tables.h"
#include "ui/engine_link.h"
#include "ui/elided_tips.h"

namespace {

// Column 0 of each row stores the entry's id under this role, so selection, Refill's restore and
// Select find entries by id and not by row position, which changes with each sort.
constexpr int kIdRole = Qt::UserRole;
// Percent of the viewport width for each column, used by FitColumns: at a width of 600 the Data
// column gets 600 * 35 / 100 = 210 pixels.
constexpr int kColumnPercent[dictui::kSortColumns] = {20, 15, 10, 15, 35};

constexpr const char* kCaption = "Corvane";
constexpr const char* kCannotReplace =
    "Read-Only Items cannot be replaced. Click <Edit> for the existing item.";
constexpr const char* kCannotDelete = "Read-Only Items cannot be deleted. Click <Edit> for details.";
constexpr const char* kRemoveChainQuestion =
    "This will remove all actions bound to this entry. Continue ?";

// QString::fromStdString reads the bytes as UTF-8.
QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// BuildControls has to run first: the status connection needs status_, and the button and list
// connections need their widgets.
CDictionaryPage::CDictionaryPage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kDictionaryPage, "Dictionary", parent) {
  BuildControls();
  connect(&engine, &CEngineLink::statusText, status_, &QLabel::setText);
  connect(&engine, &CEngineLink::dictionaryChanged, this,
          &CDictionaryPage::EngineDictionaryChanged);
}

CDictionaryPage::~CDictionaryPage() = default;

CDictEditDlg* CDictionaryPage::Editor() const { return editor_.data(); }

void CDictionaryPage::BuildControls() {
  auto* layout = new QVBoxLayout(this);

  list_ = new QTreeWidget;
  ShowCutTextsAsTips(list_);
  help::SetHelpId(list_, 179);
  list_->setColumnCount(dictui::kSortColumns);
  list_->setHeaderLabels({"Event", "Action", "Prot", "Match", "Data"});
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setIconSize(QSize(16, 16));
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The header keeps its own sort indicator and does not stretch the last section, so FitColumns
  // alone sets every width.
  list_->header()->setSectionsClickable(true);
  list_->header()->setSortIndicatorShown(true);
  list_->header()->setStretchLastSection(false);
  layout->addWidget(list_, 1);

  status_ = new QLabel;
  help::SetHelpId(status_, 1178);
  layout->addWidget(status_);

  auto* buttons = new QHBoxLayout;
  layout->addLayout(buttons);
  addButton_ = new QPushButton("Add");
  help::SetHelpId(addButton_, 180);
  editButton_ = new QPushButton("Edit");
  help::SetHelpId(editButton_, 181);
  deleteButton_ = new QPushButton("Delete");
  help::SetHelpId(deleteButton_, 182);
  upButton_ = new QPushButton;
  upButton_->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  upButton_->setToolTip("Up");
  help::SetHelpId(upButton_, 183);
  downButton_ = new QPushButton;
  downButton_->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  downButton_->setToolTip("Down");
  help::SetHelpId(downButton_, 184);
  for (QPushButton* b : {addButton_, editButton_, deleteButton_, upButton_, downButton_}) {
    buttons->addWidget(b);
  }
  buttons->addStretch();

  auto* settings = new QGroupBox;
  auto* grid = new QGridLayout(settings);
  grid->addWidget(new QLabel("Bot Owner Names"), 0, 0);
  ownerEdit_ = new QLineEdit;
  help::SetHelpId(ownerEdit_, 185);
  grid->addWidget(ownerEdit_, 0, 1, 1, 2);
  respondCheck_ = new QCheckBox("Respond to Whisper");
  help::SetHelpId(respondCheck_, 186);
  whisperReplyCheck_ = new QCheckBox("Reply to Whisper as Whisper");
  help::SetHelpId(whisperReplyCheck_, 1038);
  ignoreBotsCheck_ = new QCheckBox("Ignore Bots");
  help::SetHelpId(ignoreBotsCheck_, 1039);
  grid->addWidget(respondCheck_, 1, 0);
  grid->addWidget(whisperReplyCheck_, 1, 1);
  grid->addWidget(ignoreBotsCheck_, 1, 2);
  grid->setColumnStretch(1, 1);
  layout->addWidget(settings);

  // The popup belongs to the page, and its actions are enabled afresh by PopupMenu each time it
  // opens.
  popup_ = new QMenu(this);
  help::SetHelpId(popup_, 111);
  addSequenceAction_ = popup_->addAction("Add Sequence here...");
  copyAction_ = popup_->addAction("Copy...");

  connect(addButton_, &QPushButton::clicked, this, &CDictionaryPage::AddEntry);
  connect(editButton_, &QPushButton::clicked, this, &CDictionaryPage::EditEntry);
  connect(deleteButton_, &QPushButton::clicked, this, &CDictionaryPage::DeleteEntries);
  connect(upButton_, &QPushButton::clicked, this, &CDictionaryPage::MoveUp);
  connect(downButton_, &QPushButton::clicked, this, &CDictionaryPage::MoveDown);
  connect(addSequenceAction_, &QAction::triggered, this, &CDictionaryPage::AddSequenceHere);
  connect(copyAction_, &QAction::triggered, this, &CDictionaryPage::CopyEntry);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { EditEntry(); });
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &CDictionaryPage::UpdateMoveButtons);
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    PopupMenu()->popup(list_->viewport()->mapToGlobal(pos));
  });
  // NextSortKey turns the clicked column into the next key, and Refill sorts by it: the sign gives
  // the direction and the absolute value minus one gives the column.
  connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    sortKey_ = dictui::NextSortKey(sortKey_, column);
    Refill();
  });

  // Only the owner's own changes count, not the filling of the controls.
  connect(ownerEdit_, &QLineEdit::textEdited, this, [this] { MarkChanged(); });
  for (QCheckBox* c : {respondCheck_, whisperReplyCheck_, ignoreBotsCheck_}) {
    connect(c, &QCheckBox::clicked, this, [this] { MarkChanged(); });
  }
  connect(respondCheck_, &QCheckBox::toggled, whisperReplyCheck_, &QWidget::setEnabled);
  // toggled fires only when the value changes, so the first enabled state is set here by hand, and
  // Load sets it again for the same reason.
  whisperReplyCheck_->setEnabled(respondCheck_->isChecked());
  // Nothing is selected yet, so SingleSelectedEntry is null and *copy_ is not dereferenced while
  // copy_ is still null.
  UpdateMoveButtons();
}

// The page keeps its own copy, so edits stay off the engine's dictionary until Store runs; each
// copy it takes gets SetExcluded(true), here and in FetchEngineCopy.
void CDictionaryPage::Load(const CIniData& ini) {
  copy_ = std::make_unique<CIniDictList>(ini.dictList);
  copy_->SetExcluded(true);
  ownerEdit_->setText(Q(ini.botOwner.Get()));
  respondCheck_->setChecked(ini.respondToWhisper.Get() != 0);
  whisperReplyCheck_->setChecked(ini.whisperReply.Get() != 0);
  whisperReplyCheck_->setEnabled(respondCheck_->isChecked());
  ignoreBotsCheck_->setChecked(ini.ignoreBots.Get() != 0);
  // With the flag cleared, the engine's own changes replace the copy again.
  dictEdited_ = false;
  Refill();
}

// With apply false, the settings are still written but AddChange is skipped and the edit flag
// stays set, so a later Apply still sends the dictionary.
std::function<void(corvane::CRobot&)> CDictionaryPage::Store(bool apply) {
  // The dictionary goes back only when the owner edited it: an unedited
  // copy may lag behind what the engine itself changed meanwhile.
  std::shared_ptr<const CIniDictList> dict;
  // The dictionary is copied now, so edits the owner makes after this call do not reach the
  // closure. A null dict leaves the engine's dictionary as it is.
  if (copy_ && dictEdited_) dict = std::make_shared<const CIniDictList>(*copy_);
  if (apply) {
    dictEdited_ = false;
    // A copy fetched before this point predates what is applied now.
    ++copyGeneration_;
  }
  // The work runs on the engine's thread: it takes copies, never the page.
  std::string owner = ownerEdit_->text().toStdString();
  const int respond = respondCheck_->isChecked() ? 1 : 0;
  const int whisperReply = whisperReplyCheck_->isChecked() ? 1 : 0;
  const int ignoreBots = ignoreBotsCheck_->isChecked() ? 1 : 0;
  return [dict, owner, respond, whisperReply, ignoreBots, apply](corvane::CRobot& robot) {
    CIniData& ini = robot.Ini();
    if (dict) ini.dictList.CopyFrom(*dict);
    ini.botOwner.Set(owner);
    ini.respondToWhisper.Set(respond);
    ini.whisperReply.Set(whisperReply);
    ini.ignoreBots.Set(ignoreBots);
    if (apply) ini.AddChange();
  };
}

// Both commands need exactly one selected entry, and Copy also needs it to be writable, the same
// checks CopyEntry makes.
QMenu* CDictionaryPage::PopupMenu() {
  const CDictMember* entry = SingleSelectedEntry();
  addSequenceAction_->setEnabled(entry != nullptr);
  copyAction_->setEnabled(entry != nullptr && !entry->readOnly);
  return popup_;
}

void CDictionaryPage::resizeEvent(QResizeEvent* event) {
  CSettingsPage::resizeEvent(event);
  FitColumns();
}

// Before the page is shown the viewport width may not be final, so the columns are fitted again on
// show as well as on every resize.
void CDictionaryPage::showEvent(QShowEvent* event) {
  CSettingsPage::showEvent(event);
  FitColumns();
}

// The integer division rounds down: at a width of 517 the Data column gets 517 * 35 / 100 = 180.
void CDictionaryPage::FitColumns() {
  const int width = list_->viewport()->width();
  for (int c = 0; c < dictui::kSortColumns; ++c) {
    list_->header()->resizeSection(c, width * kColumnPercent[c] / 100);
  }
}

// Rebuilds every row from copy_ in sortKey_ order, keeping the scroll position and the selection
// by id. The blocker stops selection signals for each cleared or reselected row, and
// UpdateMoveButtons runs once at the end.
void CDictionaryPage::Refill() {
  const int scroll = list_->verticalScrollBar()->value();
  const std::vector<int> selectedList = SelectedIds();
  const std::set<int> selected(selectedList.begin(), selectedList.end());
  {
    const QSignalBlocker block(list_);
    list_->clear();
    // Returning here leaves the list empty; the blocker still unblocks when the scope ends.
    if (!copy_) return;
    QList<QTreeWidgetItem*> items;
    for (const CDictMember* m : dictui::SortedRows(*copy_, sortKey_)) {
      auto* item = new QTreeWidgetItem;
      // Sequence steps show no protection and no match mode.
      const bool step = m->event == corvane::kEventSequence;
      item->setIcon(0, dictui::DictEventIcon(m->event));
      item->setText(0, Q(m->phrase));
      item->setText(1, Q(dictui::DictActionName(m->action)));
      item->setText(2, step ? QString() : QString(dictui::ProtectionText(m->protection)));
      item->setText(3, step ? QString() : QString(dictui::MatchModeName(m->match)));
      item->setText(4, Q(m->data1));
      item->setData(0, kIdRole, m->id);
      items.push_back(item);
    }
    list_->addTopLevelItems(items);
    for (QTreeWidgetItem* item : items) {
      if (selected.count(item->data(0, kIdRole).toInt())) item->setSelected(true);
    }
  }
  // For example, sortKey_ -2 sets the indicator on column 1, descending.
  const int column = std::abs(sortKey_) - 1;
  list_->header()->setSortIndicator(column, sortKey_ > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
  // Restored after refilling; on a shorter list QScrollBar clamps the value to its maximum.
  list_->verticalScrollBar()->setValue(scroll);
  UpdateMoveButtons();
}

// The ids come in list order, top to bottom, so the first one is the topmost row in the current
// sort, not the first row clicked.
std::vector<int> CDictionaryPage::SelectedIds() const {
  std::vector<int> ids;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    if (item->isSelected()) ids.push_back(item->data(0, kIdRole).toInt());
  }
  return ids;
}

// 0 stands for no selection, and Entry maps id 0 to null.
int CDictionaryPage::FirstSelectedId() const {
  const std::vector<int> ids = SelectedIds();
  return ids.empty() ? 0 : ids.front();
}

const CDictMember* CDictionaryPage::Entry(int id) const {
  return id == 0 || !copy_ ? nullptr : copy_->FindById(id);
}

const CDictMember* CDictionaryPage::SingleSelectedEntry() const {
  const std::vector<int> ids = SelectedIds();
  return ids.size() == 1 ? Entry(ids.front()) : nullptr;
}

// Selects only the row with this id. Signals are blocked while it does so, so it updates the move
// buttons itself.
void CDictionaryPage::Select(int id) {
  const QSignalBlocker block(list_);
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    item->setSelected(item->data(0, kIdRole).toInt() == id);
  }
  UpdateMoveButtons();
}

// A non-null entry means copy_ exists, because Entry checks copy_.
void CDictionaryPage::UpdateMoveButtons() {
  const CDictMember* entry = SingleSelectedEntry();
  upButton_->setEnabled(entry && dictui::CanMoveUp(*copy_, entry->id));
  downButton_->setEnabled(entry && dictui::CanMoveDown(*copy_, entry->id));
}

// A new entry starts with action 1. With a selection, the editor shows the root of the selected
// entry's chain, and StoreNew gets the selected id as the place to insert.
void CDictionaryPage::AddEntry() {
  if (busy_ || !copy_) return;
  const int selectedId = FirstSelectedId();
  const CDictMember* selected = Entry(selectedId);
  CDictMember entry;
  entry.action = 1;
  OpenEditor(entry, selected ? dictui::RootOf(*copy_, *selected) : nullptr, false, EditKind::kNew,
             selected ? selectedId : 0);
}

void CDictionaryPage::EditEntry() {
  if (busy_) return;
  const CDictMember* entry = Entry(FirstSelectedId());
  if (!entry) return;
  // An entry counts as a step if it has the sequence event or a parent; a step is edited with its
  // root shown and its sequence locked.
  const bool step = entry->event == corvane::kEventSequence || entry->parentId != 0;
  OpenEditor(*entry, step ? dictui::RootOf(*copy_, *entry) : nullptr, step, EditKind::kEdit,
             entry->id);
}

void CDictionaryPage::CopyEntry() {
  if (busy_) return;
  const CDictMember* entry = SingleSelectedEntry();
  if (!entry || entry->readOnly) return;
  // The root of the chain is copied, not the selected step. Clearing id, parentId and readOnly
  // makes StoreNew take it as a new top-level entry: "hello" becomes "Copy of hello".
  CDictMember copy = *dictui::RootOf(*copy_, *entry);
  copy.phrase = "Copy of " + copy.phrase;
  copy.id = 0;
  copy.parentId = 0;
  copy.readOnly = 0;
  OpenEditor(copy, nullptr, false, EditKind::kNew, entry->id);
}

void CDictionaryPage::AddSequenceHere() {
  if (busy_) return;
  const CDictMember* entry = SingleSelectedEntry();
  if (!entry) return;
  CDictMember step;
  step.action = 1;
  step.event = corvane::kEventSequence;
  // A new step with the sequence event, locked to the chain of the selected entry and placed
  // relative to it.
  OpenEditor(step, dictui::RootOf(*copy_, *entry), true, EditKind::kNew, entry->id);
}

// open() returns at once, so the kind and the place are saved for EditorFinished, and busy_ is set
// before the dialog appears. editor_ is a QPointer, so it goes null if the dialog is destroyed.
void CDictionaryPage::OpenEditor(const CDictMember& entry, const CDictMember* root,
                                 bool sequenceLocked, EditKind kind, int selectedId) {
  busy_ = true;
  editKind_ = kind;
  editSelectedId_ = selectedId;
  auto* editor = new CDictEditDlg(this);
  std::optional<CDictEditDlg::Root> shownRoot;
  // Only the root's phrase and event are passed, so the editor holds no pointer into copy_.
  if (root) shownRoot = CDictEditDlg::Root{root->phrase, root->event};
  editor->Setup(entry, shownRoot, sequenceLocked);
  editor_ = editor;
  connect(editor, &QDialog::finished, this, &CDictionaryPage::EditorFinished);
  editor->open();
}

// Clearing editor_ first makes Editor() null from here on. deleteLater is used because this runs
// inside the dialog's own finished signal, and the deferred delete keeps Result() readable below.
void CDictionaryPage::EditorFinished(int result) {
  CDictEditDlg* editor = editor_;
  editor_ = nullptr;
  if (!editor) return;
  editor->deleteLater();
  if (result == QDialog::Accepted) {
    const CDictMember& entry = editor->Result();
    // An edit replaces the entry with the same id; a new entry goes in relative to
    // editSelectedId_, or is placed with 0 when nothing was selected.
    const dictui::StoreResult stored = editKind_ == EditKind::kEdit
                                           ? dictui::StoreEdited(*copy_, entry)
                                           : dictui::StoreNew(*copy_, entry, editSelectedId_);
    // A read-only refusal leaves the copy unchanged, so nothing is refilled or marked.
    if (stored == dictui::StoreResult::kReadOnly) {
      ShowMessage(kCannotReplace);
    } else {
      Refill();
      MarkDictionaryEdited();
    }
  }
  EndBusy();
}

void CDictionaryPage::DeleteEntries() {
  if (busy_) return;
  const std::vector<int> selected = SelectedIds();
  if (selected.empty() || !copy_) return;
  busy_ = true;
  // The ids are taken up front in list order and handled one at a time, because a question box
  // ends the loop and ContinueDelete resumes it from the box's answer.
  deleteQueue_.assign(selected.begin(), selected.end());
  deletedAny_ = false;
  ContinueDelete();
}

void CDictionaryPage::ContinueDelete() {
  while (!deleteQueue_.empty()) {
    const int id = deleteQueue_.front();
    deleteQueue_.pop_front();
    switch (dictui::DeleteEntry(*copy_, id, /*removeChain=*/false)) {
      // kGone is skipped and does not count as a deletion.
      case dictui::DeleteResult::kGone: break;
      case dictui::DeleteResult::kDeleted: deletedAny_ = true; break;
      // One read-only entry stops the whole run; entries already deleted stay deleted and are
      // marked through FinishDelete.
      case dictui::DeleteResult::kReadOnly:
        deleteQueue_.clear();
        ShowMessage(kCannotDelete);
        FinishDelete();
        return;
      // Each entry is first tried without removing its chain; the question is asked only when the
      // helper answers kAskFirst.
      case dictui::DeleteResult::kAskFirst: {
        // The question continues in its answer; no nested event loop.
        auto* box = new QMessageBox(QMessageBox::Question, kCaption, kRemoveChainQuestion,
                                    QMessageBox::Yes | QMessageBox::No, this);
        // The lambda reads the box inside finished, before the box is deleted on close.
        box->setAttribute(Qt::WA_DeleteOnClose);
        connect(box, &QDialog::finished, this, [this, box, id](int) {
          // Any answer but Yes, including closing the box, drops the rest of the queue; deletions
          // already made are kept.
          if (box->clickedButton() != box->button(QMessageBox::Yes)) {
            deleteQueue_.clear();
            FinishDelete();
            return;
          }
          if (dictui::DeleteEntry(*copy_, id, /*removeChain=*/true) ==
              dictui::DeleteResult::kDeleted) {
            deletedAny_ = true;
          }
          ContinueDelete();
        });
        box->open();
        // busy_ stays set until the answer arrives.
        return;
      }
    }
  }
  FinishDelete();
}

// Refills even when nothing was deleted, marks the dictionary only if something was, and then
// EndBusy may fetch a deferred engine change.
void CDictionaryPage::FinishDelete() {
  Refill();
  if (deletedAny_) MarkDictionaryEdited();
  deletedAny_ = false;
  EndBusy();
}

void CDictionaryPage::MoveUp() { MoveSelected(&dictui::MoveUp); }

void CDictionaryPage::MoveDown() { MoveSelected(&dictui::MoveDown); }

// The helper returns false when the entry cannot move; nothing is then refilled or marked.
void CDictionaryPage::MoveSelected(bool (*move)(CIniDictList&, int)) {
  if (busy_) return;
  const CDictMember* entry = SingleSelectedEntry();
  if (!entry) return;
  const int id = entry->id;
  if (!move(*copy_, id)) return;
  Refill();
  Select(id);
  MarkDictionaryEdited();
}

// Does not block: the box opens and deletes itself on close.
void CDictionaryPage::ShowMessage(const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Information, kCaption, text, QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

// Bumping the generation makes any engine copy still in transit arrive stale.
void CDictionaryPage::MarkDictionaryEdited() {
  dictEdited_ = true;
  ++copyGeneration_;
  MarkChanged();
}

// While the owner has unapplied edits, engine changes are ignored, so the working copy wins until
// Store with apply clears dictEdited_.
void CDictionaryPage::EngineDictionaryChanged() {
  if (busy_) {
    refreshPending_ = true;
    return;
  }
  if (!dictEdited_) FetchEngineCopy();
}

// The first lambda copies the dictionary on the engine's thread; the second runs on the page with
// the generation taken at request time. A request at generation 4 followed by a move (generation
// 5) is dropped on arrival.
void CDictionaryPage::FetchEngineCopy() {
  Engine().Query<std::shared_ptr<CIniDictList>>(
      [](corvane::CRobot& robot) { return std::make_shared<CIniDictList>(robot.Ini().dictList); },
      this, [this, generation = copyGeneration_](std::shared_ptr<CIniDictList> dict) {
        // The owner may have edited or applied while the copy was on its way.
        if (busy_ || dictEdited_ || generation != copyGeneration_ || !dict) return;
        copy_ = std::make_unique<CIniDictList>(*dict);
        copy_->SetExcluded(true);
        Refill();
      });
}

// A change noticed while busy is fetched only if the owner has not edited the copy in the
// meantime.
void CDictionaryPage::EndBusy() {
  busy_ = false;
  if (refreshPending_) {
    refreshPending_ = false;
    if (!dictEdited_) FetchEngineCopy();
  }
}
