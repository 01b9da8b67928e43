#include "ui/world_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "engine/robot.h"
#include "ui/engine_link.h"

namespace {

struct Column {
  const char* caption;
  int share;  // percent of the page's width
};
constexpr Column kColumns[] = {
    {"Name", 18},          {"Picture", 18},        {"Ground", 18},
    {"Skybox", 18},        {"Color", 20},          {"Welcome Message", 28},
    {"Fog", 20},           {"Ambient Color", 20},  {"Directed color", 20},
    {"Light Direction", 20}, {"Time", 10},
};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));
constexpr const char* kUnchanged = "(unchanged)";

QString Rgb(std::int32_t colour) {
  const auto c = static_cast<std::uint32_t>(colour);
  return QString::asprintf("RGB(%d, %d, %d)", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QString Time(std::int32_t minutes) {
  return QString::asprintf("%02d:%02d", minutes / 60, minutes % 60);
}

QStringList RowTexts(const CWorldSetMember& m) {
  auto flagged = [](std::int32_t flag, const QString& text) {
    return flag ? text : QString(kUnchanged);
  };
  return {QString::fromStdString(m.name),
          flagged(m.setBackdrop, QString::fromStdString(m.backdrop)),
          flagged(m.setGround, QString::fromStdString(m.ground)),
          flagged(m.setSkybox, QString::fromStdString(m.skybox)),
          flagged(m.setFogColor, Rgb(m.fogColor)),
          flagged(m.setWelcome, QString::fromStdString(m.welcome)),
          flagged(m.setFog, QString::asprintf("%s, %d, %d", m.fogEnabled ? "on" : "off", m.fogMin,
                                              m.fogMax)),
          flagged(m.setAmbient, Rgb(m.ambientColor)),
          flagged(m.setDirected, Rgb(m.directedColor)),
          flagged(m.setLightDir, QString::asprintf("%2.2f, %2.2f, %2.2f", m.lightX, m.lightY,
                                                   m.lightZ)),
          Time(m.time)};
}

}  // namespace

CWorldPage::CWorldPage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kWorldPage, "World", parent) {
  auto* scheduleLabel = new QLabel("World Settings Schedule", this);
  help::SetHelpId(scheduleLabel, 1120);
  active_ = new QCheckBox("active", this);
  help::SetHelpId(active_, 1090);
  auto* timeLabel = new QLabel("Current Time", this);
  help::SetHelpId(timeLabel, 1121);
  // The running clock comes with the schedule editor.
  clock_ = new QLabel("N/A", this);
  help::SetHelpId(clock_, 1209);

  list_ = new QTreeWidget(this);
  list_->setColumnCount(kColumnCount);
  QStringList captions;
  for (const Column& c : kColumns) captions << c.caption;
  list_->setHeaderLabels(captions);
  list_->setRootIsDecorated(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->header()->setSectionsMovable(true);
  list_->header()->setStretchLastSection(false);
  for (int i = 0; i < kColumnCount; ++i) list_->setColumnWidth(i, kColumns[i].share * 6);
  help::SetHelpId(list_, 1069);

  // Adding, editing and deleting entries come with the schedule editor.
  add_ = new QPushButton("Add", this);
  help::SetHelpId(add_, 1242);
  edit_ = new QPushButton("Edit", this);
  help::SetHelpId(edit_, 1243);
  delete_ = new QPushButton("Delete", this);
  help::SetHelpId(delete_, 1244);
  for (QPushButton* b : {add_, edit_, delete_}) b->setEnabled(false);

  timeBase_ = new QGroupBox("Time Based on", this);
  help::SetHelpId(timeBase_, 1212);
  botStartup_ = new QRadioButton("Bot Startup (restart immediately)", timeBase_);
  help::SetHelpId(botStartup_, 1062);
  vrt_ = new QRadioButton("VRT (restart after 24 hours)", timeBase_);
  help::SetHelpId(vrt_, 1206);
  auto* timeBaseLayout = new QVBoxLayout(timeBase_);
  timeBaseLayout->addWidget(botStartup_);
  timeBaseLayout->addWidget(vrt_);

  connect(active_, &QCheckBox::clicked, this, [this] {
    timeBase_->setEnabled(active_->isChecked());
    Refill();
    MarkChanged();
  });
  for (QRadioButton* b : {botStartup_, vrt_}) {
    connect(b, &QRadioButton::clicked, this, [this] {
      Refill();
      MarkChanged();
    });
  }

  auto* top = new QHBoxLayout;
  top->addWidget(scheduleLabel);
  top->addWidget(active_);
  top->addStretch();
  top->addWidget(timeLabel);
  top->addWidget(clock_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add_);
  buttons->addWidget(edit_);
  buttons->addWidget(delete_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);
  layout->addWidget(timeBase_);
}

void CWorldPage::Load(const CIniData& ini) {
  schedule_.emplace(ini.worldSetList);
  active_->setChecked(ini.worldSetActive != 0);
  (ini.timeBase == 0 ? botStartup_ : vrt_)->setChecked(true);
  timeBase_->setEnabled(active_->isChecked());
  Refill();
}

void CWorldPage::Refill() {
  const int scroll = list_->verticalScrollBar()->value();
  list_->clear();
  if (!schedule_) return;
  schedule_->Sort();
  // Counted from bot startup, the last entry only ends the day: the clock
  // starts again after it.
  const bool restartRow =
      botStartup_->isChecked() && active_->isChecked() && schedule_->Count() >= 2;
  for (const CWorldSetMember& m : schedule_->List()) {
    QStringList texts = RowTexts(m);
    if (restartRow && &m == schedule_->List().Tail()) {
      for (int i = 0; i < kColumnCount - 2; ++i) texts[i] = "(restart)";
      texts[kColumnCount - 2].clear();
    }
    new QTreeWidgetItem(list_, texts);
  }
  list_->verticalScrollBar()->setValue(scroll);
}

std::function<void(corvane::CRobot&)> CWorldPage::Store(bool apply) {
  return [apply, active = active_->isChecked(),
          timeBase = vrt_->isChecked() ? 1 : 0](corvane::CRobot& robot) {
    CIniData& ini = robot.Ini();
    ini.timeBase.Set(timeBase);
    ini.worldSetActive.Set(active);
    if (!apply) return;
    ini.AddChange();
    if (active) robot.CheckWorldSchedule();
  };
}
