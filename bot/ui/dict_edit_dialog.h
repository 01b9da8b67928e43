// The "Dictionary Entry" dialog: composes one dictionary entry. Which
// fields it offers follows the chosen event and action; OK brings the
// phrase into the form the engine reads (Timer seconds, VRT time of day).
#pragma once

#include <QDialog>
#include <array>
#include <optional>
#include <string>

#include "config/dict_list.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class CDictEditDlg : public QDialog {
  Q_OBJECT

 public:
  // The entry a sequence step belongs to, shown in place of the phrase.
  struct Root {
    std::string phrase;
    int event = 0;
  };

  explicit CDictEditDlg(QWidget* parent = nullptr);

  // Fills the editor. With a root, "Sequence" can be chosen; with
  // `sequenceLocked` the event is "Sequence" and cannot be changed. A
  // built-in entry is shown read-only.
  void Setup(const CDictMember& entry, std::optional<Root> root, bool sequenceLocked);

  // The entry as composed; set when the dialog was accepted.
  const CDictMember& Result() const { return result_; }

  // The menu of the "Presets" button.
  QMenu* PresetMenu() const { return presetMenu_; }
  // Fills the editor from preset `index` of the preset table.
  void ApplyPreset(int index);

  void accept() override;

 private:
  void BuildControls();
  void FillEventCombo(bool withSequence, int event);
  void FillActionCombo(int action);
  void UpdateControls();
  void ShowReadOnly();
  int CurrentEvent() const;
  int CurrentAction() const;
  int CurrentProtection() const;
  void SelectEvent(int event);
  void SelectAction(int action);
  void SelectMatch(int match);
  void SelectProtection(int protection);

  QComboBox* eventCombo_ = nullptr;
  QLabel* relationLabel_ = nullptr;
  QLineEdit* phraseEdit_ = nullptr;
  QListWidget* rootList_ = nullptr;
  QComboBox* matchCombo_ = nullptr;
  QComboBox* actionCombo_ = nullptr;
  QCheckBox* reportCheck_ = nullptr;
  QCheckBox* whisperCheck_ = nullptr;
  std::array<QLabel*, 6> fieldLabels_{};
  std::array<QLineEdit*, 6> fieldEdits_{};
  QRadioButton* publicRadio_ = nullptr;
  QRadioButton* psOnlyRadio_ = nullptr;
  QRadioButton* ownerRadio_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QLabel* hint_ = nullptr;
  QPushButton* presetButton_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QMenu* presetMenu_ = nullptr;

  CDictMember entry_;  // as handed in: id, parent and the read-only flag
  CDictMember result_;
  bool readOnly_ = false;
  bool sequenceLocked_ = false;
  bool filling_ = false;  // combos are being filled: no updates meanwhile
};
