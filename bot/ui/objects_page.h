// The "Property" page of the main window: the object cache's settings, its
// map, its status and the names of the objects it holds. Everything shown
// is fetched from the engine after it reports that the cache changed: a
// burst of reports makes one fetch, and a hidden page fetches when shown.
#pragma once

#include <QPointer>
#include <QString>
#include <string>
#include <vector>

#include "ui/map_widget.h"
#include "ui/settings_page.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class CObjectsPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CObjectsPage(CEngineLink& engine, QWidget* parent = nullptr);

  void Load(const CIniData& ini) override;
  std::function<void(corvane::CRobot&)> Store(bool apply) override;

  // Asks the engine for the cache's names, marks and the selected name's
  // locations, and shows them when they arrive.
  void Refresh();
  // Marks every cached object of the name as selected (and every other as
  // not), then refreshes.
  void SelectName(const QString& name);

  CMapWidget* Map() const { return map_; }

  // How long the page gathers the cache's change reports before a fetch.
  static constexpr int kRefreshDelayMs = 200;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Snapshot {
    std::vector<std::pair<std::string, int>> names;  // in cache order, with counts
    std::vector<CMapMarkCopy> marks;
    std::vector<std::string> locations;  // of the selected objects
  };
  static Snapshot Take(corvane::CRobot& robot, const std::string& selected);
  void Show(const Snapshot& snapshot);
  void UpdateControls();
  // A change report: one fetch after a short delay, none while hidden.
  void CacheChanged();

  QCheckBox* active_;
  QCheckBox* queryGlobally_;
  CMapWidget* map_;
  QLabel* status_;
  QTreeWidget* names_;
  QPushButton* refill_;
  QLabel* range_;
  QLineEdit* locations_;
  QPointer<QMessageBox> warning_;
  QTimer* refreshTimer_;
  bool running_ = false;
  QString selected_;
};
