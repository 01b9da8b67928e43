/*
 * Shows the engine's remembered data in a two-column list and changes it through calls posted to
 * the engine. Load fills the list from given settings, and Refresh asks the engine for a fresh
 * copy; both end in Show, which rebuilds the rows and restores the selection and the current row
 * by name. Add, Edit and Delete post their change and then call Refresh, and an engine data change
 * also calls Refresh. At most one edit dialog is open at a time.
 */
#include "ui/data_page.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/robot.h"
#include "ui/data_edit_dialog.h"
#include "ui/engine_link.h"
#include "ui/elided_tips.h"

namespace {

// Item data role that holds a row's permanent flag, read back when Edit opens the dialog.
constexpr int kPermanentRole = Qt::UserRole;

// Temporary data gets a hollow mark, permanent data a filled one.
QIcon KindIcon(bool permanent) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x20, 0x40, 0x90), 1.5));
  painter.setBrush(permanent ? QBrush(QColor(0x30, 0x60, 0xC0)) : QBrush(Qt::NoBrush));
  painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
  return QIcon(pixmap);
}

// Copies each entry into a Row and turns the integer permanent flag into a bool; Load and the
// engine query in Refresh both use it.
std::vector<CDataPage::Row> Rows(const CDataList& data) {
  std::vector<CDataPage::Row> rows;
  for (const CDataEntry& e : data.List()) rows.push_back({e.name, e.value, e.permanent != 0});
  return rows;
}

}  // namespace

CDataPage::CDataPage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kDataPage, "Data", parent),
      temporaryIcon_(KindIcon(false)),
      permanentIcon_(KindIcon(true)) {
  list_ = new QTreeWidget(this);
  ShowCutTextsAsTips(list_);
  list_->setColumnCount(2);
  list_->setHeaderLabels({"Name", "Value"});
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->header()->setStretchLastSection(true);
  help::SetHelpId(list_, 1192);
  add_ = new QPushButton("Add", this);
  help::SetHelpId(add_, 1193);
  edit_ = new QPushButton("Edit", this);
  help::SetHelpId(edit_, 1194);
  delete_ = new QPushButton("Delete", this);
  help::SetHelpId(delete_, 1195);
  connect(add_, &QPushButton::clicked, this, [this] { OpenDialog(false); });
  connect(edit_, &QPushButton::clicked, this, [this] { OpenDialog(true); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OpenDialog(true); });
  connect(delete_, &QPushButton::clicked, this, &CDataPage::DeleteSelected);
  connect(&engine, &CEngineLink::dataChanged, this, &CDataPage::Refresh);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add_);
  buttons->addWidget(edit_);
  buttons->addWidget(delete_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Data entries caused by <Data/remember> action :", this));
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
}

CDataEditDlg* CDataPage::EditDialog() const { return dialog_; }

void CDataPage::resizeEvent(QResizeEvent* event) {
  CSettingsPage::resizeEvent(event);
  // Names take a fifth of the list, values the rest.
  list_->setColumnWidth(0, std::max(60, list_->viewport()->width() / 5));
}

void CDataPage::Load(const CIniData& ini) { Show(Rows(ini.rememberedData)); }

void CDataPage::Refresh() {
  // The first lambda gets the robot and copies its data into rows; the second gets those rows
  // back, with this page as the context object, and shows them.
  Engine().Query<std::vector<Row>>(
      [](corvane::CRobot& robot) { return Rows(robot.Ini().rememberedData); }, this,
      [this](std::vector<Row> rows) { Show(rows); });
}

void CDataPage::Show(const std::vector<Row>& rows) {
  // The selection follows the names across a refill.
  QStringList selected;
  // Names are remembered rather than items, because clear() deletes every item. Rows that share a
  // name are all reselected.
  for (QTreeWidgetItem* item : list_->selectedItems()) selected << item->text(0);
  const QString current = list_->currentItem() ? list_->currentItem()->text(0) : QString();
  list_->clear();
  for (const Row& row : rows) {
    const QString name = QString::fromStdString(row.name);
    auto* item = new QTreeWidgetItem(list_, QStringList{name, QString::fromStdString(row.value)});
    item->setIcon(0, row.permanent ? permanentIcon_ : temporaryIcon_);
    item->setData(0, kPermanentRole, row.permanent);
    item->setToolTip(0, row.permanent ? "permanent" : "temporary");
    // NoUpdate makes the row current without changing the selection, which the next line sets.
    if (name == current) list_->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    item->setSelected(selected.contains(name));
  }
}

void CDataPage::OpenDialog(bool edit) {
  // dialog_ is a QPointer, so it turns null once the dialog deletes itself on close, and Add or
  // Edit works again.
  if (dialog_) return;
  QTreeWidgetItem* item = list_->currentItem();
  // Edit needs a current row that is also selected; a current but deselected row does nothing.
  if (edit && (!item || !item->isSelected())) return;
  dialog_ = new CDataEditDlg(this);
  dialog_->setAttribute(Qt::WA_DeleteOnClose);
  // The permanent flag comes from the item's data role, not from the tooltip text.
  if (edit) dialog_->SetEntry(item->text(0), item->text(1), item->data(0, kPermanentRole).toBool());
  connect(dialog_, &QDialog::finished, this, [this](int result) {
    // Only OK with a name that is not blank after trimming posts a change.
    if (!dialog_ || result != QDialog::Accepted || dialog_->Name().isEmpty()) return;
    // A changed name makes a further entry; the old one stays.
    Engine().Post([name = dialog_->Name().toStdString(), value = dialog_->Value().toStdString(),
                   permanent = dialog_->Permanent()](corvane::CRobot& robot) {
      robot.Ini().rememberedData.Set(name, value, permanent ? 1 : 0);
      robot.Ini().SetChanged();
    });
    // The list is fetched again from the engine rather than edited in place.
    Refresh();
  });
  dialog_->open();
}

void CDataPage::DeleteSelected() {
  std::vector<std::string> names;
  // Only names are sent to the engine. A name that is no longer present there is skipped by the
  // Find check.
  for (QTreeWidgetItem* item : list_->selectedItems()) names.push_back(item->text(0).toStdString());
  if (names.empty()) return;
  Engine().Post([names](corvane::CRobot& robot) {
    CDataList& data = robot.Ini().rememberedData;
    for (const std::string& name : names) {
      if (CDataEntry* e = data.Find(name)) data.List().Remove(e);
    }
    robot.Ini().SetChanged();
  });
  Refresh();
}
