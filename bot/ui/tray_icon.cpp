/*
 * Builds the tray icon with a two-item menu and forwards the menu's actions and a double click on
 * the icon as restoreRequested and exitRequested. Create returns null where no tray exists; Make
 * builds the icon regardless.
 */
#include "ui/tray_icon.h"

#include <QApplication>
#include <QFont>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>

std::unique_ptr<CSystemTray> CSystemTray::Create(const QString& botName, QObject* parent) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return nullptr;
  return Make(botName, parent);
}

std::unique_ptr<CSystemTray> CSystemTray::Make(const QString& botName, QObject* parent) {
  return std::unique_ptr<CSystemTray>(new CSystemTray(botName, parent));
}

QString CSystemTray::Tooltip(const QString& botName) {
  // The limit applies after the name is filled in, so a long name loses the closing bracket too.
  return QStringLiteral("Corvane [%1]").arg(botName).left(kTooltipLimit);
}

CSystemTray::CSystemTray(const QString& botName, QObject* parent)
    : QObject(parent), menu_(std::make_unique<QMenu>()) {
  // The menu has no Qt parent, so menu_ owns it; the icon is parented to this object.
  restore_ = menu_->addAction(tr("&Restore"));
  exit_ = menu_->addAction(tr("E&xit"));
  QFont bold = restore_->font();
  bold.setBold(true);
  restore_->setFont(bold);  // the default item, as a double click chooses it
  connect(restore_, &QAction::triggered, this, &CSystemTray::restoreRequested);
  connect(exit_, &QAction::triggered, this, &CSystemTray::exitRequested);

  QIcon windowIcon = QApplication::windowIcon();
  // Without an application icon the style's computer icon is used, so the tray entry has a
  // picture.
  if (windowIcon.isNull()) windowIcon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
  icon_ = new QSystemTrayIcon(windowIcon, this);
  icon_->setToolTip(Tooltip(botName));
  icon_->setContextMenu(menu_.get());
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
    if (why == QSystemTrayIcon::DoubleClick) emit restoreRequested();
  });
  icon_->show();
}

CSystemTray::~CSystemTray() {
  // The icon leaves the tray here; Qt deletes it afterwards as this object's child.
  if (icon_) icon_->hide();
}

QString CSystemTray::ToolTip() const { return icon_ ? icon_->toolTip() : QString(); }
