// The "Ejection" page of the main window: the bad names and numbers, the
// flood and idle limits, the secure area around the bot, the raid guard and
// the dry run.
#pragma once

#include <optional>

#include "config/bad_name_list.h"
#include "ui/settings_page.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CEjectionPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CEjectionPage(CEngineLink& engine, QWidget* parent = nullptr);

  void Load(const CIniData& ini) override;
  std::function<void(corvane::CRobot&)> Store(bool apply) override;

  // The working copy of the bad names, in the list's row order; null until
  // the page was loaded.
  const CBadNameList* BadNames() const { return badNames_ ? &*badNames_ : nullptr; }

 private:
  void AddName();
  void EditName();
  void DeleteNames();
  void NameEdited(QTreeWidgetItem* item);
  void RebuildNames();
  // Enables the secure-area controls by their rules; a warning radius
  // inside the area grows to just outside it.
  void UpdateSecureArea();

  // A detached copy, made from the settings' list (a list made any other
  // way would join the settings registry).
  std::optional<CBadNameList> badNames_;
  bool badNamesEdited_ = false;
  QTreeWidget* names_;
  QPushButton* addName_;
  QPushButton* editName_;
  QPushButton* deleteName_;
  bool fillingNames_ = false;

  QCheckBox* noBadNamesAnnounce_;
  QCheckBox* allTourists_;
  QLineEdit* floodLines_;
  QLineEdit* floodSeconds_;
  QLineEdit* maxRepeat_;
  QLineEdit* maxCaps_;
  QLineEdit* maxIdle_;

  QCheckBox* secureArea_;
  QLineEdit* secureRadius_;
  QCheckBox* secEjectFullArea_;
  QLineEdit* secWarnRadius_;
  QCheckBox* secWarnFullArea_;
  QLineEdit* secureAccess_;
  QLineEdit* secWarnMsg_;
  QCheckBox* secWhisperWarn_;
  QLineEdit* secEjectMsg_;
  QCheckBox* secWhisperEject_;

  QLineEdit* raidArrivals_;
  QLineEdit* raidSeconds_;
  QLineEdit* raidSame_;
  QLineEdit* raidMinutes_;
  QCheckBox* raidTourists_;
  QLineEdit* raidMsg_;
  QCheckBox* dryRun_;
};
