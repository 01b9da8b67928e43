// The "Midi" page of the main window: the midi list, how midi objects are
// recognised, the command put on them and the rotation's read-outs.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "config/midi_list.h"
#include "ui/settings_page.h"

class CMidiEditDlg;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

class CMidiPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CMidiPage(CEngineLink& engine, QWidget* parent = nullptr);

  void Load(const CIniData& ini) override;
  std::function<void(corvane::CRobot&)> Store(bool apply) override;

  // The working copy of the midi list, in the list's order; null until the
  // page was loaded.
  const CIniMidiList* MidiList() const { return midiList_ ? &*midiList_ : nullptr; }
  // The entry dialog while Add or Edit has it open, else null.
  CMidiEditDlg* EntryDialog() const;

  // What "Advanced" opens: it gets a copy of the working list and hands its
  // result to `done` (not at all when cancelled). Without one the button
  // stays disabled.
  using AdvancedHandler =
      std::function<void(const CIniMidiList& copy, std::function<void(const CIniMidiList&)> done)>;
  void SetAdvancedHandler(AdvancedHandler handler);

  // The list's text of an address: what follows its last "/", or its last
  // "\" when it has no "/", or all of it.
  static QString ShortName(const QString& url);
  // Seconds as "s", "m:ss" or "h:mm:ss" by their size.
  static QString PlayingTimeText(long long seconds);

 private:
  void Refill(int selectedRow = -1);
  void UpdateTotal();
  void UpdateRecognition();
  void OpenDialog(int row);
  void DialogFinished(int row, int result);
  void MoveUp();
  void DeleteSelected();
  void RecognitionChanged();

  // A detached copy of the settings' list (see CEjectionPage).
  std::optional<CIniMidiList> midiList_;
  bool listEdited_ = false;
  bool recognitionChanged_ = false;
  QPointer<CMidiEditDlg> dialog_;
  AdvancedHandler advanced_;

  QTreeWidget* list_;
  QPushButton* add_;
  QPushButton* edit_;
  QPushButton* moveUp_;
  QPushButton* delete_;
  QCheckBox* active_;
  QLineEdit* model_;
  QLineEdit* descr_;
  QCheckBox* all_;
  QLineEdit* action_;
  QRadioButton* inSequence_;
  QRadioButton* atRandom_;
  QLineEdit* time_;
  QLineEdit* announcement_;
  QPushButton* advancedButton_;
  QLabel* total_;
  QLabel* objectCount_;
  QLabel* status_;
};
