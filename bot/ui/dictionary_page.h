// The "Dictionary" page of the main window: the dictionary's entries and
// sequence steps, the commands that edit them, and the settings of section
// "dictset". The page edits a working copy of the dictionary; Apply hands
// the copy to the engine. While the owner has not edited the copy, a change
// the engine makes itself (a visitor's definition, a forgotten phrase)
// replaces it, and closing the window leaves the engine's dictionary alone.
#pragma once

#include <QPointer>
#include <deque>
#include <memory>

#include "config/dict_list.h"
#include "ui/settings_page.h"

class CDictEditDlg;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;

class CDictionaryPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CDictionaryPage(CEngineLink& engine, QWidget* parent = nullptr);
  ~CDictionaryPage() override;

  void Load(const CIniData& ini) override;
  std::function<void(corvane::CRobot&)> Store(bool apply) override;

  // The dictionary as edited on the page so far; null until Load.
  const CIniDictList* WorkingCopy() const { return copy_.get(); }
  // The entry editor while it is open, else null. Accepting it stores the
  // entry as the command that opened it says.
  CDictEditDlg* Editor() const;
  // The list's popup menu, its commands enabled for the current selection.
  QMenu* PopupMenu();
  int SortKey() const { return sortKey_; }

  // The page's commands, as its buttons and menu give them.
  void AddEntry();
  void EditEntry();
  void CopyEntry();
  void AddSequenceHere();
  void DeleteEntries();
  void MoveUp();
  void MoveDown();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  enum class EditKind { kNew, kEdit };

  void BuildControls();
  void Refill();
  void FitColumns();
  void UpdateMoveButtons();
  std::vector<int> SelectedIds() const;
  int FirstSelectedId() const;
  const CDictMember* Entry(int id) const;
  // The one selected entry; null for none or several.
  const CDictMember* SingleSelectedEntry() const;
  void MoveSelected(bool (*move)(CIniDictList&, int));
  void OpenEditor(const CDictMember& entry, const CDictMember* root, bool sequenceLocked,
                  EditKind kind, int selectedId);
  void EditorFinished(int result);
  void ContinueDelete();
  void FinishDelete();
  void ShowMessage(const QString& text);
  void MarkDictionaryEdited();
  void EngineDictionaryChanged();
  void FetchEngineCopy();
  void EndBusy();
  void Select(int id);

  std::unique_ptr<CIniDictList> copy_;
  int sortKey_ = 1;

  QTreeWidget* list_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QPushButton* editButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QPushButton* upButton_ = nullptr;
  QPushButton* downButton_ = nullptr;
  QLineEdit* ownerEdit_ = nullptr;
  QCheckBox* respondCheck_ = nullptr;
  QCheckBox* whisperReplyCheck_ = nullptr;
  QCheckBox* ignoreBotsCheck_ = nullptr;
  QMenu* popup_ = nullptr;
  QAction* addSequenceAction_ = nullptr;
  QAction* copyAction_ = nullptr;

  // An open editor or an open question holds the copy: the engine's
  // changes wait until it is done.
  bool busy_ = false;
  bool refreshPending_ = false;
  // The owner changed the copy since it was taken or applied.
  bool dictEdited_ = false;
  // Bumped by every edit and every Apply: a copy fetched under an older
  // number is out of date on arrival.
  unsigned copyGeneration_ = 0;
  QPointer<CDictEditDlg> editor_;
  EditKind editKind_ = EditKind::kNew;
  int editSelectedId_ = 0;
  std::deque<int> deleteQueue_;
  bool deletedAny_ = false;
};
