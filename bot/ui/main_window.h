// CCorvaneDlg: the program's one window, a tabbed sheet of the settings
// pages and the logs with "Close", "Apply" and "Help" under it.
//
// Opening loads every page from the settings and then starts the engine's
// thread; from then on the window reaches the engine only through the link.
// Closing hides the window at once, hands every page's values to the engine
// (without counting them as a change) and shuts the link down without
// waiting: closed() follows once the bot has stopped and the settings are
// saved, which a login that hangs delays by up to the library's 10 s.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "ui/settings_page.h"

#include <QMessageBox>
class QPushButton;
class QTabWidget;
class CSystemTray;
class CContextHelp;
class CEngineLink;

class CCorvaneDlg : public QWidget {
  Q_OBJECT

 public:
  // Builds the pages, loads them from the settings and starts the engine.
  explicit CCorvaneDlg(CEngineLink& link, QWidget* parent = nullptr);
  ~CCorvaneDlg() override;

  static QString Caption();

  // The page of class T (each class has one page).
  template <class T>
  T* Page() const {
    for (CSettingsPage* page : pages_) {
      if (auto* p = qobject_cast<T*>(page)) return p;
    }
    return nullptr;
  }
  const std::vector<CSettingsPage*>& Pages() const { return pages_; }
  QTabWidget* Tabs() const { return tabs_; }
  CEngineLink& Link() const { return link_; }
  QPushButton* CloseButton() const { return close_; }
  QPushButton* ApplyButton() const { return apply_; }
  QPushButton* HelpButton() const { return help_; }
  CContextHelp* ContextHelp() const { return contextHelp_; }
  // The error message window, while one is open.
  QMessageBox* ErrorBox() const {
    return errorBox_ && errorBox_->isVisible() ? errorBox_.data() : nullptr;
  }
  // Closing has begun (the window is hidden) / the engine has shut down.
  bool Closing() const { return closing_; }
  bool Closed() const { return closed_; }
  // No settings file existed when the window opened.
  bool FirstStart() const { return firstStart_; }
  // The tray icon, while the window is hidden in the tray.
  CSystemTray* Tray() const { return tray_.get(); }
  // Brings the window back from the tray or from being minimised.
  void RestoreFromTray();

  // Applies every changed page (what "Apply" does). When Corvane.ini was
  // changed outside since it was loaded, asks first (OutsideChangeBox()).
  void Apply();
  // Reads the settings files again (checked first) and fills the pages from
  // them; what the pages had not applied is dropped.
  void ReloadFromFile();
  // The question after an outside change of Corvane.ini, while it is open:
  // "Load the file" or "Save mine too" (or Cancel).
  QMessageBox* OutsideChangeBox() const {
    return outsideBox_ && outsideBox_->isVisible() ? outsideBox_.data() : nullptr;
  }

 signals:
  // The window closed and the engine has been shut down.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void UpdateApply();
  bool AnyPageChanged() const;
  void ApplyPages();
  // Asks what to do about an outside change; `closing`: before closing.
  void AskAboutOutsideChange(bool closing);
  void ShowErrorBox(const QString& line);
  void StorePages();
  // Makes the tray icon exist exactly while the window is minimised with
  // "hidetotray" set (and the desktop has a tray).
  void UpdateTray();
  // "hidetotray" and "name" as last applied, for the tray.
  void RefreshTraySettings();
  void EngineStopped();

  CEngineLink& link_;
  QTabWidget* tabs_;
  QPushButton* close_;
  QPushButton* apply_;
  QPushButton* help_;
  CContextHelp* contextHelp_;
  std::vector<CSettingsPage*> pages_;  // tab order
  // The same pages in the order they load and store their settings.
  std::vector<CSettingsPage*> settingsOrder_;
  QPointer<QMessageBox> errorBox_;
  QPointer<QMessageBox> outsideBox_;
  // Closing after the question was answered: with "Load the file" the
  // pages' values are dropped instead of stored.
  bool outsideAnswered_ = false;
  bool dropPages_ = false;
  bool sizeFixed_ = false;
  bool closing_ = false;
  bool closed_ = false;
  bool firstStart_ = false;
  bool minimised_ = false;
  bool hideToTray_ = false;
  QString botName_;
  std::unique_ptr<CSystemTray> tray_;
};
