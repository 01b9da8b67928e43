// The "World" page of the main window: the world settings schedule (edited
// through the five-page editor), whether it runs and the clock it runs by.
#pragma once

#include <functional>
#include <optional>

#include "config/world_set_list.h"
#include "ui/settings_page.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;

class CWorldPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CWorldPage(CEngineLink& engine, QWidget* parent = nullptr);

  void Load(const CIniData& ini) override;
  std::function<void(corvane::CRobot&)> Store(bool apply) override;

  QTreeWidget* List() const { return list_; }
  QLabel* Clock() const { return clock_; }
  // The schedule clock of the chosen time base, or "N/A" while the bot
  // does not run: every 10 s, and when the bot starts or stops.
  void RefreshClock();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FitColumns();
  // Sorts the working copy by time and shows it.
  void Refill();
  CWorldSetMember* EntryOfRow(int row);
  void OpenEditor(const CWorldSetMember& entry,
                  std::function<void(const CWorldSetMember&)> accepted);
  void AddEntry();
  void EditEntry();
  void DeleteEntries();

  // A detached copy of the settings' schedule (see CEjectionPage).
  std::optional<CWorldSetList> schedule_;
  bool scheduleEdited_ = false;
  bool columnsFitted_ = false;
  QCheckBox* active_;
  QLabel* clock_;
  QTreeWidget* list_;
  QPushButton* add_;
  QPushButton* edit_;
  QPushButton* delete_;
  QGroupBox* timeBase_;
  QRadioButton* botStartup_;
  QRadioButton* vrt_;
};
