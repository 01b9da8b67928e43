/*
 * Builds the property-cache settings page: two checkboxes stored in the settings, a map, a list of
 * object names with their counts, and the locations of the selected name. The display never reads
 * the cache itself. Refresh asks the engine for a Snapshot built by Take and shows it with Show,
 * while SelectName first posts a highlight update to the engine. Cache change reports are merged
 * by a single-shot timer and only handled while the page is visible, and showing the page
 * refreshes once to catch up.
 */
#include "ui/objects_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>
#include <unordered_map>

#include "config/nocase.h"
#include "engine/object_cache.h"
#include "engine/robot.h"
#include "ui/engine_link.h"
#include "ui/elided_tips.h"

namespace {

constexpr const char* kGlobalWarning =
    "Caution: Enabling this option may lead to a very significant query time in large worlds or on "
    "slow internet connections.";

// A single object shows no count; 3 objects show "(3x)".
QString CountText(int count) { return count > 1 ? QString::asprintf("(%dx)", count) : QString(); }

}  // namespace

CObjectsPage::CObjectsPage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kObjectsPage, "Property", parent) {
  auto* group = new QGroupBox("LV Property Cache", this);
  active_ = new QCheckBox("active", group);
  help::SetHelpId(active_, 1164);
  queryGlobally_ = new QCheckBox("Query entire world (requires global mode)", group);
  help::SetHelpId(queryGlobally_, 1168);
  connect(active_, &QCheckBox::clicked, this, [this] {
    UpdateControls();
    MarkChanged();
  });
  // Unchecking never warns, and while warning_ is set, checking again opens no second box.
  connect(queryGlobally_, &QCheckBox::clicked, this, [this](bool checked) {
    MarkChanged();
    if (!checked || warning_) return;
    // Only a warning: it stays open beside the page.
    warning_ = new QMessageBox(QMessageBox::Warning, "Property", kGlobalWarning, QMessageBox::Ok, this);
    warning_->setAttribute(Qt::WA_DeleteOnClose);
    warning_->setModal(false);
    warning_->show();
  });

  map_ = new CMapWidget(group);
  help::SetHelpId(map_, 1159);
  status_ = new QLabel("None", group);
  help::SetHelpId(status_, 1166);
  status_->setWordWrap(true);
  names_ = new QTreeWidget(group);
  ShowCutTextsAsTips(names_);
  names_->setColumnCount(2);
  names_->setHeaderLabels({"Name", ""});
  names_->setRootIsDecorated(false);
  names_->setSelectionMode(QAbstractItemView::SingleSelection);
  names_->header()->setStretchLastSection(false);
  names_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  names_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  help::SetHelpId(names_, 1161);
  connect(names_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { SelectName(item->text(0)); });
  refill_ = new QPushButton("Refill Cache", group);
  help::SetHelpId(refill_, 1157);
  // The query is posted to the engine, and Refresh then shows whatever the cache holds when its
  // snapshot is taken.
  connect(refill_, &QPushButton::clicked, this, [this] {
    Engine().Post([](corvane::CRobot& robot) { robot.ObjectCache().StartQuery(); });
    Refresh();
  });
  range_ = new QLabel(group);
  help::SetHelpId(range_, 1165);
  locations_ = new QLineEdit(group);
  locations_->setReadOnly(true);
  help::SetHelpId(locations_, 1221);

  connect(&engine, &CEngineLink::propertyStatusText, this,
          [this](const QString& text) { status_->setText(text); });
  // Every object the world adds, changes or deletes is a report; the
  // fetch copies the whole cache on the engine's thread.
  refreshTimer_ = new QTimer(this);
  // Single-shot with a fixed delay: reports that arrive while it runs are merged into one refresh
  // kRefreshDelayMs after the first.
  refreshTimer_->setSingleShot(true);
  refreshTimer_->setInterval(kRefreshDelayMs);
  connect(refreshTimer_, &QTimer::timeout, this, &CObjectsPage::Refresh);
  connect(&engine, &CEngineLink::propertyChanged, this, &CObjectsPage::CacheChanged);
  // Refill needs the engine running as well as the cache active, so the enabled state is
  // recomputed.
  connect(&engine, &CEngineLink::runningStateChanged, this, [this](bool running) {
    running_ = running;
    UpdateControls();
  });

  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel("Property Query Status", group));
  right->addWidget(status_);
  right->addWidget(new QLabel("Named Objects Found:", group));
  right->addWidget(names_, 1);
  right->addWidget(refill_, 0, Qt::AlignLeft);
  auto* middle = new QHBoxLayout;
  middle->addWidget(map_, 3);
  middle->addLayout(right, 2);
  auto* checks = new QHBoxLayout;
  checks->addWidget(active_);
  checks->addWidget(queryGlobally_);
  checks->addStretch();
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addLayout(checks);
  groupLayout->addWidget(new QLabel("These are the objects that your corvane is monitoring currently.", group));
  groupLayout->addLayout(middle, 1);
  groupLayout->addWidget(range_);
  groupLayout->addWidget(locations_);
  groupLayout->addWidget(
      new QLabel("Green = Objects, Red = Selected Object, Small Grids = Cells, Big Grid = Sectors", group));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  UpdateControls();
}

// Only the two checkboxes come from the settings; the cache contents arrive through Refresh.
void CObjectsPage::Load(const CIniData& ini) {
  active_->setChecked(ini.objectsActive != 0);
  queryGlobally_->setChecked(ini.queryGlobally != 0);
  UpdateControls();
}

// Everything depends on active; the refill button also needs the running engine.
void CObjectsPage::UpdateControls() {
  const bool active = active_->isChecked();
  queryGlobally_->setEnabled(active);
  names_->setEnabled(active);
  locations_->setEnabled(active);
  refill_->setEnabled(active && running_);
}

// The closure compares the new flags with the stored ones before overwriting them. With apply, a
// real change either starts a new query (when active) or clears the property data. Without apply,
// only the values are written.
std::function<void(corvane::CRobot&)> CObjectsPage::Store(bool apply) {
  return [apply, active = active_->isChecked(),
          global = queryGlobally_->isChecked()](corvane::CRobot& robot) {
    CIniData& ini = robot.Ini();
    const bool changed = (ini.objectsActive != 0) != active || (ini.queryGlobally != 0) != global;
    ini.objectsActive.Set(active);
    ini.queryGlobally.Set(global);
    if (!apply) return;
    ini.AddChange();
    if (!changed) return;
    if (active) {
      robot.ObjectCache().StartQuery();
    } else {
      robot.ObjectCache().Property().Clear();
    }
    // The page fetches what the cache holds now.
    robot.Host().PropertyChanged();
  };
}

// Called through the engine's query with the robot. It refreshes and copies the map's marks, then
// counts objects per name case-insensitively, keeping the first spelling and first-seen order:
// "Tree", "tree" and "TREE" give one entry "Tree" with count 3. For a non-empty selection, it also
// collects the location of every object whose name matches.
CObjectsPage::Snapshot CObjectsPage::Take(corvane::CRobot& robot, const std::string& selected) {
  Snapshot s;
  corvane::CObjectCache& cache = robot.ObjectCache();
  corvane::CLVMap& map = cache.Map();
  map.RefreshMarks();
  s.marks = CMapWidget::TakeMarks(map);

  std::unordered_map<std::string, std::size_t, corvane::ini::NoCaseHash, corvane::ini::NoCaseEqual>
      index;
  for (const corvane::CLVSector& sector : cache.Property().Sectors()) {
    for (const corvane::PropertyCell& cell : sector.cells) {
      for (const corvane::CLVObject& o : cell.objects) {
        std::optional<std::string> name = corvane::CLVProperty::ObjectName(o);
        // Objects without a name are not counted.
        if (!name) continue;
        auto [it, fresh] = index.emplace(*name, s.names.size());
        if (fresh) {
          s.names.emplace_back(*name, 1);
        } else {
          ++s.names[it->second].second;
        }
        if (!selected.empty() && corvane::ini::EqualsNoCase(*name, selected)) {
          s.locations.push_back(corvane::CLVProperty::LocationText(o, false));
        }
      }
    }
  }
  return s;
}

// A hidden page ignores reports because showEvent catches up, and a running timer already covers
// this report.
void CObjectsPage::CacheChanged() {
  if (isVisible() && !refreshTimer_->isActive()) refreshTimer_->start();
}

void CObjectsPage::showEvent(QShowEvent* event) {
  CSettingsPage::showEvent(event);
  // What changed while the page was hidden.
  Refresh();
}

// The selection is copied into the closure as a std::string, and Show receives the resulting
// snapshot.
void CObjectsPage::Refresh() {
  const std::string selected = selected_.toStdString();
  Engine().Query<Snapshot>([selected](corvane::CRobot& robot) { return Take(robot, selected); },
                           this, [this](Snapshot s) { Show(s); });
}

// Sets highlighted to 1 on every cached object whose name matches case-insensitively and to 0 on
// all others, then invalidates the map so the marks are redrawn.
void CObjectsPage::SelectName(const QString& name) {
  selected_ = name;
  Engine().Post([name = name.toStdString()](corvane::CRobot& robot) {
    corvane::CObjectCache& cache = robot.ObjectCache();
    for (corvane::CLVObject* o : cache.Property().FindAll([](const corvane::CLVObject&) { return true; })) {
      auto objectName = corvane::CLVProperty::ObjectName(*o);
      o->highlighted = objectName && corvane::ini::EqualsNoCase(*objectName, name) ? 1 : 0;
    }
    cache.Map().Invalidate(true);
  });
  Refresh();
}

void CObjectsPage::Show(const Snapshot& snapshot) {
  // Rows of names still cached are kept (with their selection), the others
  // go, new names are appended.
  std::map<QString, int> counts;
  for (const auto& [name, count] : snapshot.names) counts[QString::fromStdString(name)] = count;
  // Walks backwards so deleting an item does not shift the rows still to visit. Each kept name is
  // erased from counts, so the next loop adds only names that are not shown yet.
  for (int i = names_->topLevelItemCount() - 1; i >= 0; --i) {
    QTreeWidgetItem* item = names_->topLevelItem(i);
    auto it = counts.find(item->text(0));
    if (it == counts.end()) {
      delete item;
      continue;
    }
    item->setText(1, CountText(it->second));
    counts.erase(it);
  }
  // New names are appended in the snapshot's order with their counts.
  for (const auto& [name, count] : snapshot.names) {
    const QString text = QString::fromStdString(name);
    if (counts.count(text) == 0) continue;
    new QTreeWidgetItem(names_, QStringList{text, CountText(count)});
    counts.erase(text);
  }
  map_->SetMarks(snapshot.marks);
  range_->setText(map_->Description());
  // With no name selected, the field is cleared. Otherwise the matching locations are joined with
  // commas, such as "Location: a,b", and an empty match list leaves just "Location: ".
  if (selected_.isEmpty()) {
    locations_->clear();
  } else {
    QStringList places;
    for (const std::string& place : snapshot.locations) places << QString::fromStdString(place);
    locations_->setText("Location: " + places.join(","));
  }
}
