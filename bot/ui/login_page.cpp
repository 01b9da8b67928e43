/*
 * The Login page: fields for the universe login, the proxy and the bot's appearance, three option
 * boxes, and the Start, Stop and Reload buttons. Load fills the fields from CIniData and turns the
 * two password fields read-only when their environment variable is set. Values snapshots every
 * field into a function that writes them into the robot's settings; Store uses it on apply and
 * StartBot before starting. SetStarting, SetRunning and StopBot share running_, starting_ and
 * stopping_ to choose the status text and to enable Start and Stop.
 */
#include "ui/login_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

#include "config/ini_data.h"
#include "engine/robot.h"
#include "ui/digits_edit.h"
#include "ui/engine_link.h"

namespace {

// With digitsOnly the edit is handed to DigitsOnly and its result is returned; Values reads those
// fields back with DigitsValue.
QLineEdit* MakeEdit(QWidget* parent, int helpId, const QString& hint, bool digitsOnly = false) {
  auto* edit = new QLineEdit(parent);
  edit->setPlaceholderText(hint);
  help::SetHelpId(edit, helpId);
  return digitsOnly ? DigitsOnly(edit) : edit;
}

}  // namespace

// The five proxy controls and their group box all carry kProxyGroup, so help on any of them gives
// proxy.htm.
CLoginPage::CLoginPage(CEngineLink& engine, QWidget* parent)
    : CSettingsPage(engine, help::kLoginPage, "Login", parent),
      universe_(MakeEdit(this, 1025, "Leave Blank for Lumivale Universe")),
      loginId_(MakeEdit(this, 1006, "A valid Citizen Number is required", true)),
      password_(MakeEdit(this, 1029, "This is the Privilege PW of above ID")),
      name_(MakeEdit(this, 1226, "The Bots LV Name")),
      location_(MakeEdit(this, 1009, "e.g. LV 40N 50E 0.5A 180")),
      avatar_(MakeEdit(this, 1225, "0/1 Tourists, 2-250 Regular, 251-255 Special", true)),
      proxyKind_(new QComboBox(this)),
      proxyHost_(MakeEdit(this, help::kProxyGroup, "Host name or address of the proxy")),
      proxyPort_(MakeEdit(this, help::kProxyGroup, "e.g. 3128 (HTTP) or 1080 (SOCKS5)", true)),
      proxyUser_(MakeEdit(this, help::kProxyGroup, "Only if the proxy asks for a login")),
      proxyPassword_(MakeEdit(this, help::kProxyGroup, "Password of the proxy user")),
      autostart_(new QCheckBox("Start Bot On Program Start", this)),
      hideToTray_(new QCheckBox("Minimize to Tray Icon", this)),
      globalMode_(new QCheckBox("Enable Global Mode (CareTaker LoginID required)", this)),
      start_(new QPushButton("Start Bot", this)),
      stop_(new QPushButton("Stop Bot", this)),
      debug_(new QPushButton("Debug", this)),
      status_(new QLabel(this)),
      firstStartNote_(new QLabel(this)),
      passwordNote_(new QLabel(this)) {
  password_->setEchoMode(QLineEdit::Password);
  proxyPassword_->setEchoMode(QLineEdit::Password);
  // The items' data are the settings' words.
  proxyKind_->addItem("No Proxy", "none");
  proxyKind_->addItem("HTTP (CONNECT)", "http");
  proxyKind_->addItem("SOCKS5", "socks5");
  help::SetHelpId(proxyKind_, help::kProxyGroup);
  status_->setWordWrap(true);
  status_->setTextFormat(Qt::PlainText);
  firstStartNote_->setWordWrap(true);
  firstStartNote_->setTextFormat(Qt::PlainText);
  firstStartNote_->setFrameShape(QFrame::StyledPanel);
  firstStartNote_->setMargin(6);
  firstStartNote_->setText(
      "First start: fill in the Universe (host:port of the universe server, or blank for the "
      "Lumivale universe), the Login ID (your citizen number), the Login PW (that citizen's "
      "privilege password) and, under Location, the world to keep and where in it the bot "
      "stands (e.g. \"Beta 0n 0w 0a 0\"). \"Start Bot\" then logs the bot in, enters that "
      "world and keeps it: it greets visitors and answers from the Dictionary. Apply (or "
      "closing the window) saves the settings to Corvane.ini.");
  firstStartNote_->hide();
  passwordNote_->setWordWrap(true);
  passwordNote_->setTextFormat(Qt::PlainText);
  passwordNote_->setText(QString("The password comes from the environment variable %1, which "
                                 "was set when the program started; this field is not used.")
                             .arg(CIniData::kPasswordVariable));
  // Load shows this note only when the password variable is set.
  passwordNote_->hide();
  help::SetHelpId(autostart_, 1013);
  help::SetHelpId(hideToTray_, 1229);
  help::SetHelpId(globalMode_, 1020);
  help::SetHelpId(start_, 1032);
  help::SetHelpId(stop_, 1033);
  help::SetHelpId(debug_, 1232);

  auto* authorization = new QGroupBox("Authorization", this);
  help::SetHelpId(authorization, 1125);
  auto* authForm = new QFormLayout;
  authForm->addRow("Universe", universe_);
  authForm->addRow("Login ID", loginId_);
  authForm->addRow("Login PW", password_);
  auto* authLayout = new QVBoxLayout(authorization);
  authLayout->addLayout(authForm);
  authLayout->addWidget(passwordNote_);

  auto* proxy = new QGroupBox("Proxy", this);
  help::SetHelpId(proxy, help::kProxyGroup);
  // Two fields a row, so that the page still fits a small screen.
  auto* proxyForm = new QFormLayout(proxy);
  // A stretch of 3 to 2 gives the host and user fields more room than the port and password beside
  // them.
  auto pair = [proxy](QWidget* left, const QString& caption, QWidget* right) {
    auto* row = new QHBoxLayout;
    row->addWidget(left, 3);
    row->addWidget(new QLabel(caption, proxy));
    row->addWidget(right, 2);
    return row;
  };
  proxyForm->addRow("Kind", proxyKind_);
  proxyForm->addRow("Host", pair(proxyHost_, "Port", proxyPort_));
  proxyForm->addRow("User", pair(proxyUser_, "Password", proxyPassword_));

  auto* appearance = new QGroupBox("Appearance", this);
  help::SetHelpId(appearance, 1126);
  auto* lookForm = new QFormLayout(appearance);
  lookForm->addRow("Name", name_);
  lookForm->addRow("Location", location_);
  lookForm->addRow("Avatar", avatar_);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(start_);
  buttons->addWidget(stop_);
  buttons->addWidget(debug_);
  reload_ = new QPushButton("Reload Settings", this);
  reload_->setToolTip("Read Corvane.ini and corvane.mls again, after checking them; "
                      "changes not yet applied on the pages are dropped.");
  buttons->addWidget(reload_);
  buttons->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(firstStartNote_);
  layout->addWidget(authorization);
  layout->addWidget(proxy);
  layout->addWidget(appearance);
  layout->addWidget(autostart_);
  layout->addWidget(hideToTray_);
  layout->addWidget(globalMode_);
  layout->addStretch(1);
  layout->addLayout(buttons);
  layout->addWidget(status_);

  // The Debug button is built, but it is neither shown nor usable.
  debug_->setEnabled(false);
  debug_->hide();
  // Sets the Start caption and the Stop button's state before the engine reports anything.
  SetRunning(false);

  // Proxy fields mark the page changed without setting loginChanged_, so applying a proxy change
  // alone does not send the bot home. textEdited and activated fire only on user input, so the
  // setText and setCurrentIndex calls in Load don't count as changes.
  for (QLineEdit* edit : {proxyHost_, proxyPort_, proxyUser_, proxyPassword_})
    connect(edit, &QLineEdit::textEdited, this, [this] { MarkChanged(); });
  connect(proxyKind_, qOverload<int>(&QComboBox::activated), this, [this] { MarkChanged(); });
  // A change here sets loginChanged_, which makes the next applying Store call EnterHome on a
  // running robot.
  for (QLineEdit* edit : {universe_, loginId_, password_, name_, location_, avatar_}) {
    connect(edit, &QLineEdit::textEdited, this, [this] {
      loginChanged_ = true;
      MarkChanged();
    });
  }
  for (QCheckBox* check : {autostart_, hideToTray_, globalMode_}) {
    connect(check, &QCheckBox::clicked, this, [this] { MarkChanged(); });
  }
  connect(start_, &QPushButton::clicked, this, &CLoginPage::StartBot);
  connect(stop_, &QPushButton::clicked, this, &CLoginPage::StopBot);
  connect(reload_, &QPushButton::clicked, this, &CLoginPage::reloadRequested);
}

void CLoginPage::Load(const CIniData& ini) {
  universe_->setText(QString::fromStdString(ini.universe.Get()));
  loginId_->setText(QString::number(ini.loginId.Get()));
  // What is typed here would be ignored: the field says so instead.
  passwordFromEnvironment_ = std::getenv(CIniData::kPasswordVariable) != nullptr;
  password_->setReadOnly(passwordFromEnvironment_);
  passwordNote_->setVisible(passwordFromEnvironment_);
  if (passwordFromEnvironment_) {
    password_->clear();
    password_->setPlaceholderText(QString("Taken from %1").arg(CIniData::kPasswordVariable));
  } else {
    password_->setText(QString::fromStdString(ini.privpw.Get()));
  }
  // A kind the page does not know is shown as it is, and kept.
  const QString kind = QString::fromStdString(ini.proxyKind.Get()).toLower();
  // Example: an empty setting selects "none", and "SOCKS5" is lower-cased to "socks5" and found.
  // An unknown "socks4" gets its own item with text and data "socks4", so Values writes it back
  // unchanged. A later Load of the same kind finds that item instead of adding another.
  int kindIndex = proxyKind_->findData(kind.isEmpty() ? QString("none") : kind);
  if (kindIndex < 0) {
    proxyKind_->addItem(kind, kind);
    kindIndex = proxyKind_->count() - 1;
  }
  proxyKind_->setCurrentIndex(kindIndex);
  proxyHost_->setText(QString::fromStdString(ini.proxyHost.Get()));
  proxyPort_->setText(QString::number(ini.proxyPort.Get()));
  proxyUser_->setText(QString::fromStdString(ini.proxyUser.Get()));
  proxyPasswordFromEnvironment_ = std::getenv(CIniData::kProxyPasswordVariable) != nullptr;
  proxyPassword_->setReadOnly(proxyPasswordFromEnvironment_);
  if (proxyPasswordFromEnvironment_) {
    proxyPassword_->clear();
    proxyPassword_->setPlaceholderText(QString("Taken from %1").arg(CIniData::kProxyPasswordVariable));
  } else {
    proxyPassword_->setText(QString::fromStdString(ini.proxyPassword.Get()));
  }
  name_->setText(QString::fromStdString(ini.name.Get()));
  location_->setText(QString::fromStdString(ini.location.Get()));
  avatar_->setText(QString::number(ini.avatar.Get()));
  autostart_->setChecked(ini.autostart != 0);
  hideToTray_->setChecked(ini.hideToTray != 0);
  globalMode_->setChecked(ini.globalMode != 0);
}

// Every widget is read now into v, which the lambda captures by value, so the returned function
// touches no widget whenever it runs. countChange decides whether the settings count a change;
// goHome decides whether a running robot re-enters its home.
std::function<void(corvane::CRobot&)> CLoginPage::Values(bool countChange, bool goHome) const {
  struct Values {
    std::string universe, privpw, name, location;
    std::int32_t loginId, avatar;
    int autostart, hideToTray, globalMode;
    bool keepPassword;
    std::string proxyKind, proxyHost, proxyUser, proxyPassword;
    std::int32_t proxyPort;
    bool keepProxyPassword;
  } v{universe_->text().toStdString(),
      password_->text().toStdString(),
      name_->text().toStdString(),
      location_->text().toStdString(),
      DigitsValue(loginId_),
      DigitsValue(avatar_),
      autostart_->isChecked() ? 1 : 0,
      hideToTray_->isChecked() ? 1 : 0,
      globalMode_->isChecked() ? 1 : 0,
      passwordFromEnvironment_,
      proxyKind_->currentData().toString().toStdString(),
      proxyHost_->text().trimmed().toStdString(),
      proxyUser_->text().toStdString(),
      proxyPassword_->text().toStdString(),
      DigitsValue(proxyPort_),
      proxyPasswordFromEnvironment_};
  return [v, countChange, goHome](corvane::CRobot& robot) {
    CIniData& ini = robot.Ini();
    ini.universe.Set(v.universe);
    ini.loginId.Set(v.loginId);
    // A password taken from the environment leaves the field empty; skipping the Set keeps the
    // stored password from being blanked.
    if (!v.keepPassword) ini.privpw.Set(v.privpw);
    ini.name.Set(v.name);
    ini.location.Set(v.location);
    ini.avatar.Set(v.avatar);
    ini.autostart.Set(v.autostart);
    ini.hideToTray.Set(v.hideToTray);
    ini.globalMode.Set(v.globalMode);
    ini.proxyKind.Set(v.proxyKind);
    // Only the host is trimmed; the other text fields are stored as typed.
    ini.proxyHost.Set(v.proxyHost);
    ini.proxyPort.Set(v.proxyPort);
    ini.proxyUser.Set(v.proxyUser);
    if (!v.keepProxyPassword) ini.proxyPassword.Set(v.proxyPassword);
    if (countChange) ini.AddChange();
    // A robot that is not running is not sent home.
    if (goHome && robot.Running()) robot.EnterHome();
  };
}

// goHome is set only when applying after a login field changed. A Store without apply leaves
// loginChanged_ set, so a later apply still sends the bot home.
std::function<void(corvane::CRobot&)> CLoginPage::Store(bool apply) {
  const bool goHome = apply && loginChanged_;
  if (apply) loginChanged_ = false;
  return Values(apply, goHome);
}

void CLoginPage::SetRunning(bool running) {
  // stopped is true only on a change from running to not running. During a start, SetStarting
  // writes the final text instead, so "Stopped." never overwrites a start message.
  const bool stopped = running_ && !running;
  running_ = running;
  start_->setText(running ? "Restart Bot" : "Start Bot");
  if (stopped && !starting_) status_->setText("Stopped.");
  UpdateStopButton();
}

// When a start ends, one outcome is picked: a stop asked during the start wins, then a running
// bot, and otherwise the start failed. stopping_ is cleared in every case.
void CLoginPage::SetStarting(bool starting) {
  if (starting) {
    starting_ = true;
    start_->setEnabled(false);
    status_->setText(
        "Starting: connecting to the universe, logging in and entering the world; each step "
        "waits up to 10 s for an answer.");
  } else {
    starting_ = false;
    if (stopping_) {
      status_->setText("Stopped.");
    } else if (running_) {
      status_->setText("Running.");
    } else {
      status_->setText("The start failed: the Error Log page says why.");
    }
    stopping_ = false;
    start_->setEnabled(true);
  }
  UpdateStopButton();
}

void CLoginPage::ShowFirstStartNote() { firstStartNote_->show(); }

// A start can be stopped while it waits; a second press changes nothing.
void CLoginPage::UpdateStopButton() { stop_->setEnabled((running_ || starting_) && !stopping_); }

void CLoginPage::StartBot() {
  // The current fields are posted before StartBot is called, without counting a change or going
  // home, so the start uses what is on the page even if nothing was applied.
  Engine().Post(Values(/*countChange=*/false, /*goHome=*/false));
  ClearChanged();
  loginChanged_ = false;
  // One start at a time: the button comes back when this one is decided.
  start_->setEnabled(false);
  stopping_ = false;
  SetStarting(true);
  // QPointer guards the callback: if the button is destroyed before the start is decided, it is
  // not touched.
  QPointer<QPushButton> button(start_);
  // The callback ignores its result; it only re-enables Start.
  Engine().StartBot([button](bool) {
    if (button) button->setEnabled(true);
  });
}

void CLoginPage::StopBot() {
  // With no start under way the page writes nothing here; SetRunning writes "Stopped." once
  // running goes false.
  Engine().StopBot();
  loginChanged_ = false;
  if (starting_) {
    // stopping_ makes SetStarting(false) report "Stopped." and keeps Stop disabled until then.
    stopping_ = true;
    status_->setText(
        "Stopping: the bot stops as soon as the step under way returns (at most 10 s).");
    UpdateStopButton();
  }
}
