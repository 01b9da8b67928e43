#include "ui/main_window.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <algorithm>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "engine/placeholders.h"
#include "engine/robot.h"
#include "engine/settings_reload.h"
#include "ui/about_page.h"
#include "ui/colour_swatch.h"
#include "ui/announce_page.h"
#include "ui/data_page.h"
#include "ui/dictionary_page.h"
#include "ui/ejection_page.h"
#include "ui/engine_link.h"
#include "ui/error_log_page.h"
#include "ui/help_window.h"
#include "ui/log_view.h"
#include "ui/login_page.h"
#include "ui/midi_page.h"
#include "ui/midi_timing_dialog.h"
#include "ui/objects_page.h"
#include "ui/user_log_page.h"
#include "ui/tray_icon.h"
#include "ui/world_page.h"

namespace {
constexpr int kApplyButtonId = 12321;
constexpr int kHelpButtonId = 9;
}  // namespace

QString CCorvaneDlg::Caption() {
  return QString("Corvane Build %1 - the keeper that minds your world").arg(corvane::kProgramBuild);
}

CCorvaneDlg::CCorvaneDlg(CEngineLink& link, QWidget* parent)
    : QWidget(parent, Qt::Window),
      link_(link),
      tabs_(new QTabWidget(this)),
      close_(new QPushButton("Close", this)),
      apply_(new QPushButton("Apply", this)),
      help_(new QPushButton("Help", this)),
      contextHelp_(new CContextHelp(this)) {
  setWindowTitle(Caption());
  help::SetDialogId(this, help::kMainWindow);
  help::SetHelpId(apply_, kApplyButtonId);
  help::SetHelpId(help_, kHelpButtonId);

  pages_ = {new CLoginPage(link_),     new CAnnouncePage(link_), new CDictionaryPage(link_),
            new CEjectionPage(link_),  new CMidiPage(link_),     new CObjectsPage(link_),
            new CWorldPage(link_),     new CUserLogPage(link_),  new CDataPage(link_),
            new CErrorLogPage(link_),  new CAboutPage(link_)};
  for (CSettingsPage* page : pages_) {
    tabs_->addTab(page, page->Caption());
    connect(page, &CSettingsPage::changed, this, &CCorvaneDlg::UpdateApply);
    connect(page, &CSettingsPage::changeCleared, this, &CCorvaneDlg::UpdateApply);
  }
  settingsOrder_ = {Page<CLoginPage>(),      Page<CAnnouncePage>(), Page<CMidiPage>(),
                    Page<CDictionaryPage>(), Page<CErrorLogPage>(), Page<CObjectsPage>(),
                    Page<CWorldPage>(),      Page<CEjectionPage>()};
  for (CSettingsPage* page : pages_) {
    if (std::find(settingsOrder_.begin(), settingsOrder_.end(), page) == settingsOrder_.end()) {
      settingsOrder_.push_back(page);
    }
  }
  // "Advanced" measures the midi files' playing times on a copy of the list.
  Page<CMidiPage>()->SetAdvancedHandler(
      [this](const CIniMidiList& copy, std::function<void(const CIniMidiList&)> done) {
        auto* timing = new CTimingDlg(copy, this);
        timing->setAttribute(Qt::WA_DeleteOnClose);
        connect(timing, &QDialog::accepted, this,
                [timing, done = std::move(done)] { done(timing->List()); });
        timing->open();
      });

  // Nothing is a default button: Enter in an edit presses none of them.
  for (QPushButton* b : {close_, apply_, help_}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close_);
  buttons->addWidget(apply_);
  buttons->addWidget(help_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_, 1);
  layout->addLayout(buttons);

  connect(close_, &QPushButton::clicked, this, &QWidget::close);
  connect(apply_, &QPushButton::clicked, this, &CCorvaneDlg::Apply);
  connect(help_, &QPushButton::clicked, contextHelp_, &CContextHelp::EnterHelpMode);
  UpdateApply();

  auto* errorLog = Page<CErrorLogPage>();
  auto* userLog = Page<CUserLogPage>();
  auto* login = Page<CLoginPage>();
  connect(&link_, &CEngineLink::errorLine, errorLog, &CErrorLogPage::AppendLine);
  connect(&link_, &CEngineLink::clearErrorLog, errorLog, &CErrorLogPage::Clear);
  connect(&link_, &CEngineLink::errorMessageBox, this, &CCorvaneDlg::ShowErrorBox);
  connect(&link_, &CEngineLink::userLogLine, userLog, &CUserLogPage::AppendLine);
  connect(&link_, &CEngineLink::runningStateChanged, login, &CLoginPage::SetRunning);
  connect(&link_, &CEngineLink::startUnderWay, login, &CLoginPage::SetStarting);
  // The clock shows "N/A" exactly while the bot does not run.
  connect(&link_, &CEngineLink::runningStateChanged, Page<CWorldPage>(), &CWorldPage::RefreshClock);
  connect(&link_, &CEngineLink::quitRequested, this, &QWidget::close);
  connect(&link_, &CEngineLink::engineStopped, this, &CCorvaneDlg::EngineStopped);
  connect(login, &CLoginPage::reloadRequested, this, &CCorvaneDlg::ReloadFromFile);

  // The engine's thread does not run yet: the settings may be read here.
  const CIniData& ini = link_.Robot().Ini();
  // Nothing has saved yet: a missing file means the owner starts afresh.
  firstStart_ = !QFileInfo::exists(QString::fromStdString(ini.FilePath()));
  for (CSettingsPage* page : settingsOrder_) page->Load(ini);
  for (CSettingsPage* page : pages_) page->ClearChanged();
  // The chooser starts from the file's custom colours; each use writes them back.
  CColorChooser::LoadCustomColors(ini.FilePath());
  hideToTray_ = ini.hideToTray != 0;
  botName_ = QString::fromStdString(ini.name.Get());
  if (firstStart_) {
    tabs_->setCurrentWidget(login);
    login->ShowFirstStartNote();
  }
  link_.StartThread();
  // Wide enough for every tab's caption at once.
  const int tabsWidth = tabs_->tabBar()->sizeHint().width() + 40;
  resize(sizeHint().expandedTo(QSize(std::max(640, tabsWidth), 520)));
}

CCorvaneDlg::~CCorvaneDlg() {
  // A window destroyed without closing still hands its values over; one
  // destroyed while closing waits for the engine here.
  if (!closed_) {
    if (!closing_) StorePages();
    link_.Shutdown();
  }
}

void CCorvaneDlg::UpdateApply() {
  bool any = false;
  for (CSettingsPage* page : pages_) any = any || page->Changed();
  apply_->setEnabled(any);
}

bool CCorvaneDlg::AnyPageChanged() const {
  for (CSettingsPage* page : pages_) {
    if (page->Changed()) return true;
  }
  return false;
}

void CCorvaneDlg::Apply() {
  if (!AnyPageChanged()) return;
  if (link_.SettingsChangedOutside()) {
    AskAboutOutsideChange(/*closing=*/false);
    return;
  }
  ApplyPages();
}

void CCorvaneDlg::AskAboutOutsideChange(bool closing) {
  if (QMessageBox* open = OutsideChangeBox()) {
    open->raise();
    return;
  }
  auto* box = new QMessageBox(
      QMessageBox::Question, "R. Corvane: Corvane.ini changed",
      "Corvane.ini was changed outside this program since it was loaded.\n\n"
      "\"Load the file\" takes the file as it is now and drops the changes not yet applied "
      "here. \"Save mine too\" writes your changes into it key by key; where the file changed "
      "the same key, the file keeps its value and yours goes beside it in "
      "Corvane.ini.mine-DATE-TIME.",
      QMessageBox::NoButton, this);
  QPushButton* load = box->addButton("Load the file", QMessageBox::AcceptRole);
  QPushButton* mine = box->addButton("Save mine too", QMessageBox::ApplyRole);
  box->addButton(QMessageBox::Cancel);
  box->setDefaultButton(load);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->setWindowModality(Qt::NonModal);
  connect(box, &QMessageBox::buttonClicked, this, [this, load, mine, closing](QAbstractButton* b) {
    if (b != load && b != mine) return;
    if (closing) {
      outsideAnswered_ = true;
      dropPages_ = b == load;
      close();
      return;
    }
    if (b == load) ReloadFromFile();
    else ApplyPages();
  });
  box->show();
  outsideBox_ = box;
}

void CCorvaneDlg::ReloadFromFile() {
  for (CSettingsPage* page : pages_) page->ClearChanged();
  UpdateApply();
  link_.ReadAfter([](corvane::CRobot& robot) {
                    corvane::ReloadSettings(robot, corvane::LoginNeed::kAtStartBot);
                  }, this,
                  [this](const corvane::CRobot& robot) {
                    const CIniData& ini = robot.Ini();
                    for (CSettingsPage* page : settingsOrder_) page->Load(ini);
                    for (CSettingsPage* page : pages_) page->ClearChanged();
                    hideToTray_ = ini.hideToTray != 0;
                    botName_ = QString::fromStdString(ini.name.Get());
                    UpdateApply();
                  });
}

void CCorvaneDlg::ApplyPages() {
  for (CSettingsPage* page : settingsOrder_) {
    if (!page->Changed()) continue;
    if (auto work = page->Store(true)) link_.Post(std::move(work));
    page->ClearChanged();
  }
  UpdateApply();
  RefreshTraySettings();
}

void CCorvaneDlg::RefreshTraySettings() {
  using Settings = std::pair<bool, std::string>;
  link_.Query<Settings>(
      [](corvane::CRobot& robot) {
        return Settings{robot.Ini().hideToTray != 0, robot.Ini().name.Get()};
      },
      this,
      [this](Settings settings) {
        hideToTray_ = settings.first;
        botName_ = QString::fromStdString(settings.second);
      });
}

void CCorvaneDlg::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const bool minimised = isMinimized();
  if (minimised == minimised_) return;
  minimised_ = minimised;
  UpdateTray();
  // Hidden only where an icon stands in for it; otherwise an ordinary
  // minimised window stays in the task bar.
  if (minimised_ && tray_) QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
}

void CCorvaneDlg::UpdateTray() {
  if (minimised_ && !tray_ && hideToTray_) {
    tray_ = CSystemTray::Create(botName_);
    if (tray_) {
      // Queued: both end the icon that is still emitting the signal.
      connect(tray_.get(), &CSystemTray::restoreRequested, this, &CCorvaneDlg::RestoreFromTray,
              Qt::QueuedConnection);
      connect(
          tray_.get(), &CSystemTray::exitRequested, this,
          [this] {
            tray_.reset();
            close();
          },
          Qt::QueuedConnection);
    }
    return;
  }
  if (!(minimised_ && hideToTray_)) tray_.reset();
}

void CCorvaneDlg::RestoreFromTray() {
  minimised_ = false;
  tray_.reset();
  setWindowState(windowState() & ~Qt::WindowMinimized);
  showNormal();
  raise();
  activateWindow();
}

void CCorvaneDlg::StorePages() {
  for (CSettingsPage* page : settingsOrder_) {
    if (auto work = page->Store(false)) link_.Post(std::move(work));
  }
}

void CCorvaneDlg::ShowErrorBox(const QString& line) {
  // A start that fails while the window closes is in the log; no window
  // should appear after the owner closed this one.
  if (closing_) return;
  const QString text = WithoutLineEnd(line);
  // A box still open shows the newest error (all of them are in the log)
  // instead of piling up one window per failure.
  if (QMessageBox* open = ErrorBox()) {
    open->setText(text);
    open->raise();
    return;
  }
  // Never a nested loop: the engine and the window go on while it is open.
  auto* box = new QMessageBox(QMessageBox::Critical, "R. Corvane: Something went wrong...", text,
                              QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->setWindowModality(Qt::NonModal);
  box->show();
  errorBox_ = box;
}

void CCorvaneDlg::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Never smaller than at its first showing.
  if (!sizeFixed_) {
    sizeFixed_ = true;
    setMinimumSize(size());
  }
}

void CCorvaneDlg::closeEvent(QCloseEvent* event) {
  if (!closing_ && !outsideAnswered_ && AnyPageChanged() && link_.SettingsChangedOutside()) {
    AskAboutOutsideChange(/*closing=*/true);
    event->ignore();
    return;
  }
  if (!closing_) {
    closing_ = true;
    if (QMessageBox* box = OutsideChangeBox()) box->close();
    if (!dropPages_) StorePages();
    tray_.reset();
    if (CHelpWnd* helpWindow = CHelpWnd::Current()) helpWindow->close();
    if (QMessageBox* box = ErrorBox()) box->close();
    // The engine may sit in a login for seconds: the owner does not wait.
    link_.RequestShutdown();
  }
  event->accept();
}

void CCorvaneDlg::EngineStopped() {
  if (!closing_ || closed_) return;
  closed_ = true;
  emit closed();
}
