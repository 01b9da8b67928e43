#include "ui/help_window.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "ui/help_ids.h"
#include "ui/help_table.h"

QPointer<CHelpWnd> CHelpWnd::current_;

CHelpWnd::CHelpWnd(QWidget* parent) : QDialog(parent), browser_(new QTextBrowser(this)) {
  help::InitHelpPages();
  setWindowTitle("Corvane Help");
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  help::SetDialogId(this, 110);
  help::SetHelpId(browser_, 1196);
  // Links between help pages stay in the browser; anything else goes to the
  // system's handler.
  browser_->setOpenLinks(true);
  browser_->setOpenExternalLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->addWidget(browser_);
  resize(420, 320);
}

// A closed window only waits for its deletion.
CHelpWnd* CHelpWnd::Current() { return current_ && current_->isVisible() ? current_.data() : nullptr; }

CHelpWnd* CHelpWnd::ShowHelp(int dialogId, int controlId, QWidget* parent) {
  return ShowPage(help::HelpPageFor(dialogId, controlId), parent);
}

CHelpWnd* CHelpWnd::ShowPage(const QString& page, QWidget* parent) {
  help::InitHelpPages();
  if (page.isEmpty() || !QFile::exists(":/help/" + page)) return nullptr;
  if (!Current()) current_ = new CHelpWnd(parent);
  current_->Navigate(page);
  current_->show();
  current_->raise();
  current_->activateWindow();
  return current_.data();
}

void CHelpWnd::Navigate(const QString& page) {
  browser_->setSource(QUrl("qrc:/help/" + page));
}

QString CHelpWnd::PageName() const { return browser_->source().fileName(); }

void CHelpWnd::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  // Like a tooltip: it goes away when the user turns to another window.
  if (isActiveWindow()) {
    wasActive_ = true;
  } else if (wasActive_) {
    close();
  }
}

CContextHelp::CContextHelp(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

CContextHelp::~CContextHelp() {
  LeaveHelpMode();
  if (qApp) qApp->removeEventFilter(this);
}

void CContextHelp::EnterHelpMode() {
  if (helpMode_) return;
  helpMode_ = true;
  QApplication::setOverrideCursor(Qt::WhatsThisCursor);
}

void CContextHelp::LeaveHelpMode() {
  if (!helpMode_) return;
  helpMode_ = false;
  QApplication::restoreOverrideCursor();
}

void CContextHelp::RequestHelp(QWidget* widget) {
  const int dialog = help::DialogIdOf(widget);
  if (dialog == 0) return;  // not ours (a message window, say)
  // 0 (the window itself, or a spot without a numbered control) has no
  // page of its own: it gets the one that says so.
  CHelpWnd::ShowHelp(dialog, help::HelpIdOf(widget), widget->window());
}

bool CContextHelp::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (helpMode_ && key->key() == Qt::Key_Escape) {
        LeaveHelpMode();
        return true;
      }
      // The help window's own F1 would only replace its page.
      if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier &&
          !qobject_cast<CHelpWnd*>(widget->window()) && help::DialogIdOf(widget) != 0) {
        RequestHelp(widget);
        return true;
      }
      return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      if (!helpMode_) return false;
      LeaveHelpMode();
      RequestHelp(widget);
      return true;
    }
    case QEvent::MouseButtonRelease:
      return false;
    case QEvent::QueryWhatsThis:
      // Dialogs with a "?" in their title bar: every numbered control answers.
      if (help::DialogIdOf(widget) == 0) return false;
      event->accept();
      return true;
    case QEvent::WhatsThis:
      if (help::DialogIdOf(widget) == 0) return false;
      RequestHelp(widget);
      event->accept();
      return true;
    default:
      return false;
  }
}
