// The "Login" page of the main window: the login settings, and the buttons
// that start and stop the bot.
#pragma once

#include "ui/settings_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CLoginPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CLoginPage(CEngineLink& engine, QWidget* parent = nullptr);

  void Load(const CIniData& ini) override;
  // Applying while the bot runs after an edit changed sends the bot home
  // (a new avatar or location); login data take effect at the next start.
  std::function<void(corvane::CRobot&)> Store(bool apply) override;

  // The engine reports that the bot started or stopped, and that a start
  // began or ended (from this page or the autostart).
  void SetRunning(bool running);
  void SetStarting(bool starting);
  bool LoginChanged() const { return loginChanged_; }
  // Shows what a new owner fills in first and what "Start Bot" does.
  void ShowFirstStartNote();

  QLineEdit* UniverseEdit() const { return universe_; }
  QLineEdit* LoginIdEdit() const { return loginId_; }
  QLineEdit* PasswordEdit() const { return password_; }
  QLineEdit* NameEdit() const { return name_; }
  QLineEdit* LocationEdit() const { return location_; }
  QLineEdit* AvatarEdit() const { return avatar_; }
  QComboBox* ProxyKindBox() const { return proxyKind_; }
  QLineEdit* ProxyHostEdit() const { return proxyHost_; }
  QLineEdit* ProxyPortEdit() const { return proxyPort_; }
  QLineEdit* ProxyUserEdit() const { return proxyUser_; }
  QLineEdit* ProxyPasswordEdit() const { return proxyPassword_; }
  QCheckBox* AutostartCheck() const { return autostart_; }
  QCheckBox* TrayCheck() const { return hideToTray_; }
  QCheckBox* GlobalModeCheck() const { return globalMode_; }
  QPushButton* StartButton() const { return start_; }
  QPushButton* StopButton() const { return stop_; }
  QPushButton* DebugButton() const { return debug_; }
  // Reads Corvane.ini and corvane.mls again (checked first); the window
  // does it, pages included.
  QPushButton* ReloadButton() const { return reload_; }
  // What a start or stop from this page is doing.
  QLabel* Status() const { return status_; }
  QLabel* FirstStartNote() const { return firstStartNote_; }
  // Says that CORVANE_PRIVPW supplies the password (shown only then).
  QLabel* PasswordNote() const { return passwordNote_; }

 signals:
  // "Reload Settings" was pressed.
  void reloadRequested();

 private:
  void StartBot();
  void StopBot();
  // Work that copies the page's values into the settings.
  std::function<void(corvane::CRobot&)> Values(bool countChange, bool goHome) const;
  void UpdateStopButton();

  QLineEdit* universe_;
  QLineEdit* loginId_;
  QLineEdit* password_;
  QLineEdit* name_;
  QLineEdit* location_;
  QLineEdit* avatar_;
  QComboBox* proxyKind_;
  QLineEdit* proxyHost_;
  QLineEdit* proxyPort_;
  QLineEdit* proxyUser_;
  QLineEdit* proxyPassword_;
  QCheckBox* autostart_;
  QCheckBox* hideToTray_;
  QCheckBox* globalMode_;
  QPushButton* start_;
  QPushButton* stop_;
  QPushButton* debug_;
  QPushButton* reload_;
  QLabel* status_;
  QLabel* firstStartNote_;
  QLabel* passwordNote_;
  bool loginChanged_ = false;
  bool running_ = false;
  // A start from this page waits for its answer; Stop was pressed during it.
  bool starting_ = false;
  bool stopping_ = false;
  // CORVANE_PRIVPW was set at start: the stored password stays as it is.
  bool passwordFromEnvironment_ = false;
  bool proxyPasswordFromEnvironment_ = false;
};
