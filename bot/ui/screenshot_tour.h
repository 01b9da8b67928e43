// A picture of every page of the main window and of the dialogs its pages
// open, one PNG each, for looking at the window without sitting at it
// (scripts/screenshots). It waits for the bot to start when "autostart" is
// set, goes through the tabs, opens each dialog with its page's button,
// pictures it, cancels it, pictures a start that fails (a citizen number
// the universe does not know), and finally closes the window. On a first
// start (no settings file) it only pictures the page the window opens on.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <vector>

class CCorvaneDlg;
class QWidget;

class CScreenshotTour : public QObject {
  Q_OBJECT

 public:
  CScreenshotTour(CCorvaneDlg& window, QString directory, QObject* parent = nullptr);

  void Begin();
  // Pictures that could not be written.
  int Failures() const { return failures_; }

 private:
  void Next();
  void Later(int ms, std::function<void()> step);
  void Save(QWidget* widget, const QString& name);
  void PicturePages();
  // Clicks the button with help number `buttonId` on `page` and pictures
  // the window it opens as `name`.
  void PictureDialog(QWidget* page, int buttonId, const QString& name);
  void PictureHelp();
  void PictureErrorBox();
  void LookForErrorBox();
  void PictureLoginFailure();
  void LookForLoginFailure();
  QSet<QWidget*> VisibleWindows() const;

  CCorvaneDlg& window_;
  QString directory_;
  std::vector<std::function<void()>> steps_;
  std::size_t next_ = 0;
  int failures_ = 0;
  int waitedForStart_ = 0;
  int pageIndex_ = 0;
  int errorBoxTries_ = 0;
  int loginFailureTries_ = 0;
};
