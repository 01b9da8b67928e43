/*
 * Edits one dictionary entry: an event and its phrase, a match mode, an action with up to six data
 * fields, protection and two reply flags. Setup copies an entry into the controls with filling_
 * set, so that the signals this causes are ignored, and then calls UpdateControls, which sets
 * labels, enabling and visibility from the chosen action and event. Changes to the event, the
 * action or either check run UpdateControls again. Presets fill the controls in the same way.
 * accept builds result_ from a copy of the entry, and an entry marked read-only can only be
 * cancelled.
 */
#include "ui/dict_edit_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "config/default_dictionary.h"
#include "config/dict_event.h"
#include "config/ini_base.h"
#include "ui/dict_event_icons.h"
#include "ui/dict_tables.h"
#include "ui/help_ids.h"

namespace {

constexpr const char* kReadOnlyText =
    "This is a read-only Member of the Dictionary list. It is automatically created on program "
    "start and cannot be removed or changed.";
constexpr const char* kPlaceholderHint =
    "Placeholders: %w world, %a avatar, %b bot name, %p / %P people / bots present, "
    "%r parameter, %t / %T time, %m / %M midi";

// Help ids for the six field labels and the six edits, indexed by field.
constexpr int kFieldLabelIds[6] = {1107, 1108, 1109, 1110, 1218, 1220};
constexpr int kFieldEditIds[6] = {1030, 1032, 1201, 1231, 1035, 1202};
// Menu entries per section before a separator is added.
constexpr int kPresetsPerColumn = 10;

// Converts a std::string to a QString, reading it as UTF-8.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// The phrase as the engine reads it for the event: a Timer's seconds (at
// least 5), a VRT's time of day, nothing for a sequence step.
std::string NormalisedPhrase(int event, const std::string& phrase) {
  char text[64];
  switch (event) {
    case corvane::kEventSequence: return {};
    case corvane::kEventVrt: {
      // Hours come from the text before the first colon and minutes from the text after it;
      // without a colon substr takes the whole phrase and the minutes are 0. If the parts parse as
      // 7 and 5, "7:5" is stored as "07:05". The values are not limited to a day.
      const std::size_t colon = phrase.find(':');
      const int hours = corvane::ini::ParseLeadingInt(phrase.substr(0, colon));
      const int minutes =
          colon == std::string::npos ? 0 : corvane::ini::ParseLeadingInt(phrase.substr(colon + 1));
      std::snprintf(text, sizeof text, "%02d:%02d", hours, minutes);
      return text;
    }
    case corvane::kEventTimer: {
      // Anything below 5 becomes 5, so "2" is stored as "5 seconds" while "90" stays "90 seconds".
      const int seconds = std::max(5, corvane::ini::ParseLeadingInt(phrase));
      std::snprintf(text, sizeof text, "%d seconds", seconds);
      return text;
    }
    default: return phrase;
  }
}

}  // namespace

CDictEditDlg::CDictEditDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Dictionary Entry");
  help::SetDialogId(this, help::kDictEntryDialog);
  BuildControls();
  // A new dialog starts from an entry with action 1, no root and no lock.
  entry_.action = 1;
  Setup(entry_, std::nullopt, false);
}

void CDictEditDlg::BuildControls() {
  auto* layout = new QVBoxLayout(this);

  auto* top = new QGridLayout;
  layout->addLayout(top);
  top->addWidget(new QLabel("Event"), 0, 0);
  eventCombo_ = new QComboBox;
  help::SetHelpId(eventCombo_, 1112);
  top->addWidget(eventCombo_, 0, 1);
  relationLabel_ = new QLabel("rel");
  help::SetHelpId(relationLabel_, 1113);
  top->addWidget(relationLabel_, 0, 2);
  phraseEdit_ = new QLineEdit;
  help::SetHelpId(phraseEdit_, 1028);
  top->addWidget(phraseEdit_, 0, 3);
  rootList_ = new QListWidget;
  help::SetHelpId(rootList_, 1173);
  // One text line high. In Sequence mode it replaces the phrase edit in the same grid cell and
  // shows the sequence's root entry, which cannot be selected.
  rootList_->setMaximumHeight(rootList_->fontMetrics().height() + 10);
  rootList_->setSelectionMode(QAbstractItemView::NoSelection);
  rootList_->hide();
  top->addWidget(rootList_, 0, 3);
  top->setColumnStretch(3, 1);
  top->addWidget(new QLabel("Match"), 1, 0);
  matchCombo_ = new QComboBox;
  help::SetHelpId(matchCombo_, 1053);
  // Each item's data is its mode number, so SelectMatch and accept work by value rather than by
  // row.
  for (int m = 0; m < dictui::kMatchModeCount; ++m) matchCombo_->addItem(dictui::MatchModeName(m), m);
  top->addWidget(matchCombo_, 1, 1);
  top->addWidget(new QLabel("Action"), 2, 0);
  actionCombo_ = new QComboBox;
  help::SetHelpId(actionCombo_, 1031);
  top->addWidget(actionCombo_, 2, 1, 1, 3);

  auto* checks = new QHBoxLayout;
  layout->addLayout(checks);
  reportCheck_ = new QCheckBox("Report reply to owner");
  help::SetHelpId(reportCheck_, 1119);
  whisperCheck_ = new QCheckBox("whisper reply");
  help::SetHelpId(whisperCheck_, 1175);
  checks->addWidget(reportCheck_);
  checks->addWidget(whisperCheck_);
  checks->addStretch();

  auto* fields = new QGridLayout;
  layout->addLayout(fields);
  for (int i = 0; i < 6; ++i) {
    fieldLabels_[i] = new QLabel("unused");
    help::SetHelpId(fieldLabels_[i], kFieldLabelIds[i]);
    fieldEdits_[i] = new QLineEdit;
    help::SetHelpId(fieldEdits_[i], kFieldEditIds[i]);
    fieldLabels_[i]->setBuddy(fieldEdits_[i]);
    fields->addWidget(fieldLabels_[i], i, 0);
    fields->addWidget(fieldEdits_[i], i, 1);
  }
  fields->setColumnStretch(1, 1);

  auto* middle = new QHBoxLayout;
  layout->addLayout(middle);
  auto* protection = new QGroupBox("Protection");
  auto* radios = new QVBoxLayout(protection);
  publicRadio_ = new QRadioButton("public");
  help::SetHelpId(publicRadio_, 1085);
  psOnlyRadio_ = new QRadioButton("PS only");
  help::SetHelpId(psOnlyRadio_, 1087);
  ownerRadio_ = new QRadioButton("Owner Only");
  help::SetHelpId(ownerRadio_, 1086);
  radios->addWidget(publicRadio_);
  radios->addWidget(psOnlyRadio_);
  radios->addWidget(ownerRadio_);
  middle->addWidget(protection);
  description_ = new QPlainTextEdit;
  description_->setReadOnly(true);
  help::SetHelpId(description_, 1167);
  middle->addWidget(description_, 1);

  hint_ = new QLabel(kPlaceholderHint);
  hint_->setWordWrap(true);
  help::SetHelpId(hint_, 1212);
  layout->addWidget(hint_);

  auto* buttons = new QHBoxLayout;
  layout->addLayout(buttons);
  presetButton_ = new QPushButton("Presets");
  help::SetHelpId(presetButton_, 3);
  okButton_ = new QPushButton("OK");
  help::SetHelpId(okButton_, 1);
  okButton_->setDefault(true);
  cancelButton_ = new QPushButton("Cancel");
  help::SetHelpId(cancelButton_, 2);
  buttons->addWidget(presetButton_);
  buttons->addStretch();
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);

  // The presets, a new section every ten names from the eleventh on.
  presetMenu_ = new QMenu(this);
  const auto presets = corvane::dict::DictPresets();
  for (int i = 0; i < static_cast<int>(presets.size()); ++i) {
    // Adds a separator before entries 10, 20 and so on, never before the first.
    if (i >= kPresetsPerColumn && i % kPresetsPerColumn == 0) presetMenu_->addSeparator();
    QAction* action = presetMenu_->addAction(presets[i].name);
    // Each menu entry captures its preset's index; ApplyPreset looks the preset up again and
    // checks the range.
    connect(action, &QAction::triggered, this, [this, i] { ApplyPreset(i); });
  }

  connect(presetButton_, &QPushButton::clicked, this, [this] {
    // Opens the menu just below the button's bottom-left corner.
    presetMenu_->popup(presetButton_->mapToGlobal(QPoint(0, presetButton_->height())));
  });
  connect(okButton_, &QPushButton::clicked, this, &CDictEditDlg::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &CDictEditDlg::reject);
  // Event, action and check changes all rerun UpdateControls; during Setup and ApplyPreset
  // filling_ makes those calls return at once.
  connect(eventCombo_, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
  connect(actionCombo_, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
  connect(reportCheck_, &QCheckBox::toggled, this, [this] { UpdateControls(); });
  connect(whisperCheck_, &QCheckBox::toggled, this, [this] { UpdateControls(); });
}

void CDictEditDlg::Setup(const CDictMember& entry, std::optional<Root> root, bool sequenceLocked) {
  filling_ = true;
  entry_ = entry;
  readOnly_ = entry.readOnly != 0;
  sequenceLocked_ = sequenceLocked;
  // A locked editor always shows Sequence, whatever event is stored. Sequence is offered in the
  // list only when there is a root or the event already is Sequence.
  const int event = sequenceLocked ? corvane::kEventSequence : entry.event;

  FillEventCombo(root.has_value() || event == corvane::kEventSequence, event);
  FillActionCombo(entry.action);
  rootList_->clear();
  if (root) {
    auto* item = new QListWidgetItem(dictui::DictEventIcon(root->event), Q(root->phrase));
    rootList_->addItem(item);
  }
  phraseEdit_->setText(Q(entry.phrase));
  SelectMatch(entry.match);
  reportCheck_->setChecked(entry.reportToOwner != 0);
  whisperCheck_->setChecked(entry.whisperReply != 0);
  // Fields are numbered 1 to 6 in the entry but 0 to 5 in the dialog.
  for (int i = 0; i < 6; ++i) fieldEdits_[i]->setText(Q(entry.Data(i + 1)));
  SelectProtection(entry.protection);
  filling_ = false;
  // Run once after everything is filled, since the calls made while filling_ was true did nothing.
  UpdateControls();
}

void CDictEditDlg::FillEventCombo(bool withSequence, int event) {
  eventCombo_->clear();
  for (const dictui::CDictEventInfo& e : dictui::DictEvents()) {
    if (e.id == corvane::kEventSequence && !withSequence) continue;
    eventCombo_->addItem(dictui::DictEventIcon(e.id), e.name, e.id);
  }
  if (eventCombo_->findData(event) < 0) {
    // A number no table knows (a hand-edited file): kept as it is.
    eventCombo_->addItem(dictui::DictEventIcon(event), QString::number(event), event);
  }
  SelectEvent(event);
}

void CDictEditDlg::FillActionCombo(int action) {
  actionCombo_->clear();
  std::vector<const dictui::CDictActionInfo*> actions;
  for (const dictui::CDictActionInfo& a : dictui::DictActions()) actions.push_back(&a);
  // Sorted by path, ignoring case; stable_sort keeps the table's order among paths that compare
  // equal.
  std::stable_sort(actions.begin(), actions.end(), [](auto* a, auto* b) {
    return QString(a->path).compare(QString(b->path), Qt::CaseInsensitive) < 0;
  });
  for (const dictui::CDictActionInfo* a : actions) actionCombo_->addItem(a->path, a->id);
  if (actionCombo_->findData(action) < 0) {
    // An action the editor does not offer stays as it is.
    actionCombo_->addItem(Q(dictui::DictActionName(action)), action);
  }
  SelectAction(action);
}

int CDictEditDlg::CurrentEvent() const { return eventCombo_->currentData().toInt(); }
int CDictEditDlg::CurrentAction() const { return actionCombo_->currentData().toInt(); }

// 0 is public, 1 PS only and 2 owner only; SelectProtection uses the same numbers and maps any
// other number to public.
int CDictEditDlg::CurrentProtection() const {
  if (psOnlyRadio_->isChecked()) return 1;
  if (ownerRadio_->isChecked()) return 2;
  return 0;
}

void CDictEditDlg::SelectEvent(int event) {
  int index = eventCombo_->findData(event);
  // findData gives -1 for a value that is not in the list, and the first item is chosen then
  // rather than none; SelectAction and SelectMatch do the same.
  eventCombo_->setCurrentIndex(index < 0 ? 0 : index);
}

void CDictEditDlg::SelectAction(int action) {
  int index = actionCombo_->findData(action);
  actionCombo_->setCurrentIndex(index < 0 ? 0 : index);
}

void CDictEditDlg::SelectMatch(int match) {
  int index = matchCombo_->findData(match);
  matchCombo_->setCurrentIndex(index < 0 ? 0 : index);
}

void CDictEditDlg::SelectProtection(int protection) {
  (protection == 1 ? psOnlyRadio_ : protection == 2 ? ownerRadio_ : publicRadio_)->setChecked(true);
}

void CDictEditDlg::ShowReadOnly() {
  // Disables every child widget except Cancel, the description and anything inside the
  // description, so the entry can be viewed and only Cancel closes the dialog.
  for (QWidget* w : findChildren<QWidget*>()) {
    if (w != cancelButton_ && w != description_ && !description_->isAncestorOf(w)) {
      w->setEnabled(false);
    }
  }
  description_->setPlainText(kReadOnlyText);
}

void CDictEditDlg::UpdateControls() {
  // Ignored while Setup or ApplyPreset is filling the controls.
  if (filling_) return;
  if (readOnly_) {
    ShowReadOnly();
    return;
  }

  // The action decides which fields mean something.
  const dictui::CDictActionInfo* action = dictui::FindDictAction(CurrentAction());
  for (int i = 0; i < 6; ++i) {
    const char* label = action ? action->labels[i] : "";
    // An empty label means the action does not use that field; an action not in the table leaves
    // all six unused.
    const bool used = label[0] != '\0';
    fieldLabels_[i]->setText(used ? label : "unused");
    fieldLabels_[i]->setEnabled(used);
    fieldEdits_[i]->setEnabled(used);
  }
  description_->setPlainText(action ? action->description : "");
  // Some actions need a particular match mode; the event decides below
  // whether the owner may still change it.
  if (action && action->forcedMatch != dictui::kAnyMatch) SelectMatch(action->forcedMatch);

  // The event decides what the phrase is and who may set it off.
  const int event = CurrentEvent();
  const dictui::CDictEventInfo* info = dictui::FindDictEvent(event);
  const char* relation = info ? info->relation : "";
  relationLabel_->setText(relation);
  // An event with no relation text takes no phrase, so the edit is disabled.
  phraseEdit_->setEnabled(relation[0] != '\0');
  if (event == corvane::kEventSequence) {
    phraseEdit_->hide();
    rootList_->show();
  } else {
    phraseEdit_->show();
    rootList_->hide();
    // Reporting to the owners and whispering exclude each other.
    const QSignalBlocker blockReport(reportCheck_);
    const QSignalBlocker blockWhisper(whisperCheck_);
    if (reportCheck_->isChecked()) whisperCheck_->setChecked(false);
    if (whisperCheck_->isChecked()) reportCheck_->setChecked(false);
    whisperCheck_->setEnabled(!reportCheck_->isChecked());
    reportCheck_->setEnabled(!whisperCheck_->isChecked());
  }

  // An event not in the table is treated as chat, so every control stays enabled.
  switch (info ? info->kind : dictui::kKindChat) {
    case dictui::kKindChat:
      matchCombo_->setEnabled(true);
      publicRadio_->setEnabled(true);
      psOnlyRadio_->setEnabled(true);
      ownerRadio_->setEnabled(true);
      break;
    case dictui::kKindClick:
      // Only chat knows public speakers.
      matchCombo_->setEnabled(false);
      publicRadio_->setEnabled(true);
      psOnlyRadio_->setEnabled(false);
      ownerRadio_->setEnabled(true);
      // A click event has no PS-only choice, so that setting falls back to public.
      if (psOnlyRadio_->isChecked()) publicRadio_->setChecked(true);
      break;
    default:
      // Nobody in particular sets it off: nothing to protect, nobody to answer.
      matchCombo_->setEnabled(false);
      publicRadio_->setEnabled(false);
      psOnlyRadio_->setEnabled(false);
      ownerRadio_->setEnabled(false);
      reportCheck_->setEnabled(false);
      whisperCheck_->setEnabled(false);
      // Events without a speaker are always reset to public protection.
      publicRadio_->setChecked(true);
      break;
  }
  // Applied last, after all the branches above, so a locked editor's event list stays disabled
  // whatever the event.
  eventCombo_->setEnabled(!sequenceLocked_);
}

void CDictEditDlg::ApplyPreset(int index) {
  const auto presets = corvane::dict::DictPresets();
  // Read-only entries and indexes out of range are ignored.
  if (readOnly_ || index < 0 || index >= static_cast<int>(presets.size())) return;
  // The preset is applied to a blank member, and only its phrase, fields, event, action and match
  // are copied into the controls; protection and the two checks keep what the dialog shows.
  CDictMember e;
  corvane::dict::ApplyPreset(presets[index], e);
  filling_ = true;
  phraseEdit_->setText(Q(e.phrase));
  for (int i = 0; i < 6; ++i) fieldEdits_[i]->setText(Q(e.Data(i + 1)));
  // A locked editor stays on "Sequence"; the preset fills everything else.
  if (!sequenceLocked_) SelectEvent(e.event);
  SelectAction(e.action);
  SelectMatch(e.match);
  filling_ = false;
  UpdateControls();
}

void CDictEditDlg::accept() {
  if (readOnly_) return;  // only Cancel closes a built-in entry
  // Starts from the original entry, so members that the dialog does not show, readOnly among them,
  // are carried over unchanged.
  CDictMember r = entry_;
  r.event = CurrentEvent();
  r.action = CurrentAction();
  r.match = matchCombo_->currentData().toInt();
  // Normalised for the event chosen now, so a Sequence step is stored with an empty phrase.
  r.phrase = NormalisedPhrase(r.event, phraseEdit_->text().toStdString());
  for (int i = 0; i < 6; ++i) r.Data(i + 1) = fieldEdits_[i]->text().toStdString();
  r.protection = CurrentProtection();
  r.reportToOwner = reportCheck_->isChecked() ? 1 : 0;
  r.whisperReply = whisperCheck_->isChecked() ? 1 : 0;
  // result_ holds the edited member before QDialog::accept closes the dialog with Accepted.
  result_ = r;
  QDialog::accept();
}
