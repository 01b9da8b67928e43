// The tray icon of a minimised window: with "hidetotray" set, minimising
// hides the main window and shows this icon instead; its menu and a double
// click bring the window back or end the program. Where the desktop has no
// tray, no icon is made and the window minimises as any other.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QMenu;
class QSystemTrayIcon;
class QAction;

class CSystemTray : public QObject {
  Q_OBJECT

 public:
  static constexpr int kTooltipLimit = 127;

  // Null when the desktop has no tray.
  static std::unique_ptr<CSystemTray> Create(const QString& botName, QObject* parent = nullptr);
  // The icon whether or not a tray shows it.
  static std::unique_ptr<CSystemTray> Make(const QString& botName, QObject* parent = nullptr);
  ~CSystemTray() override;

  // "Corvane [%s]" with the bot's name, cut to the tooltip's limit.
  static QString Tooltip(const QString& botName);

  QMenu* Menu() const { return menu_.get(); }
  QAction* RestoreAction() const { return restore_; }
  QAction* ExitAction() const { return exit_; }
  QString ToolTip() const;

 signals:
  void restoreRequested();
  void exitRequested();

 private:
  explicit CSystemTray(const QString& botName, QObject* parent);

  std::unique_ptr<QMenu> menu_;
  QSystemTrayIcon* icon_ = nullptr;
  QAction* restore_ = nullptr;
  QAction* exit_ = nullptr;
};
