// Context help: the one help window, the request that fills it, and the
// question-mark mode of the main window (F1 on a focused control, or the
// next click after "Help", asks for that control's page).
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

class QTextBrowser;

class CHelpWnd : public QDialog {
  Q_OBJECT

 public:
  // Shows the page of `controlId` as asked from dialog `dialogId` in the one
  // help window, creating it when there is none. Returns that window.
  static CHelpWnd* ShowHelp(int dialogId, int controlId, QWidget* parent = nullptr);
  // Shows the help page named `page` (e.g. "faq.htm") the same way; null
  // when the program has no such page.
  static CHelpWnd* ShowPage(const QString& page, QWidget* parent = nullptr);
  // The help window, if one is open.
  static CHelpWnd* Current();

  QTextBrowser* Browser() const { return browser_; }
  // The page shown, e.g. "nohelp.htm".
  QString PageName() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  explicit CHelpWnd(QWidget* parent);
  void Navigate(const QString& page);

  QTextBrowser* browser_;
  bool wasActive_ = false;
  static QPointer<CHelpWnd> current_;
};

// Watches the whole application for help requests: F1 on a widget that
// belongs to a numbered dialog, the question-mark click, and the title bar's
// "?" of dialogs that offer it.
class CContextHelp : public QObject {
  Q_OBJECT

 public:
  explicit CContextHelp(QObject* parent = nullptr);
  ~CContextHelp() override;

  // The next click on a control asks for its help; Escape cancels.
  void EnterHelpMode();
  bool InHelpMode() const { return helpMode_; }
  // What F1 or the question-mark click do for `widget`.
  static void RequestHelp(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LeaveHelpMode();
  bool helpMode_ = false;
};
