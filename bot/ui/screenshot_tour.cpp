/*
 * Photographs the main window, its pages and the dialogs they open, as a chain of steps run one at
 * a time from the event loop. Begin fills steps_ with closures and schedules the first; each step
 * ends by calling Next, at once or from a single-shot timer, and a step that does not ends the
 * tour. Waits are timers rather than blocking calls, so the window keeps painting and the engine
 * keeps answering. Save writes each picture and counts the ones it cannot write in failures_,
 * which Failures reports.
 */
#include "ui/screenshot_tour.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

#include "engine/robot.h"
#include "ui/data_page.h"
#include "ui/dictionary_page.h"
#include "ui/engine_link.h"
#include "ui/error_log_page.h"
#include "ui/help_window.h"
#include "ui/login_page.h"
#include "ui/main_window.h"
#include "ui/midi_page.h"
#include "ui/world_page.h"
#include "ui/world_set_editor.h"

namespace {

// "User Log" -> "user-log".
QString FileStem(const QString& caption) {
  // Only spaces become hyphens; any other character is kept as it is.
  return caption.toLower().replace(' ', '-');
}

// Searches every descendant of the page, not only its direct children, and returns the first
// button whose "helpId" property equals the id, or null when none does.
QAbstractButton* ButtonWithHelpId(QWidget* page, int id) {
  for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
    if (b->property("helpId").toInt() == id) return b;
  }
  return nullptr;
}

// The wait after a change of tab or window before its picture, so that the change has painted.
constexpr int kSettleMs = 400;
// How long a dialog may take to come up after its button.
constexpr int kDialogMs = 700;

}  // namespace

// mkpath also makes missing parent folders; its result is not checked, so an unusable folder shows
// up later as failed pictures.
CScreenshotTour::CScreenshotTour(CCorvaneDlg& window, QString directory, QObject* parent)
    : QObject(parent), window_(window), directory_(std::move(directory)) {
  QDir().mkpath(directory_);
}

// The tour is the timer's context object, so a pending step is dropped if the tour is destroyed
// first.
void CScreenshotTour::Later(int ms, std::function<void()> step) {
  QTimer::singleShot(ms, this, std::move(step));
}

void CScreenshotTour::Begin() {
  // A first start gets a single picture and then closes the window; no other step is queued.
  if (window_.FirstStart()) {
    steps_.push_back([this] {
      Save(&window_, "00-first-start");
      window_.close();
    });
    Later(kSettleMs, [this] { Next(); });
    return;
  }
  // The bot's start changes what several pages show; wait for it a while.
  steps_.push_back([this] {
    auto* login = window_.Page<CLoginPage>();
    const bool running = login->StopButton()->isEnabled();
    // At most 40 retries of 500 ms, about 20 seconds; --next_ undoes Next's advance so that this
    // same step runs again. A bot that never starts is pictured as stopped, with no extra wait.
    if (!running && waitedForStart_++ < 40) {
      Later(500, [this] {
        --next_;
        Next();
      });
      return;
    }
    // Give the pages a moment to hear from the running bot.
    Later(running ? 2500 : 0, [this] { Next(); });
  });
  steps_.push_back([this] { PicturePages(); });
  // Each dialog is reached through its page and the help number of the button that opens it; a
  // missing or disabled button skips that picture.
  steps_.push_back([this] {
    PictureDialog(window_.Page<CDictionaryPage>(), 180, "dict-entry-editor");
  });
  steps_.push_back([this] { PictureDialog(window_.Page<CMidiPage>(), 1007, "midi-entry-dialog"); });
  steps_.push_back(
      [this] { PictureDialog(window_.Page<CMidiPage>(), 1214, "midi-timing-dialog"); });
  steps_.push_back(
      [this] { PictureDialog(window_.Page<CWorldPage>(), 1242, "world-settings-editor"); });
  steps_.push_back([this] { PictureDialog(window_.Page<CDataPage>(), 1193, "data-edit-dialog"); });
  steps_.push_back([this] { PictureHelp(); });
  steps_.push_back([this] { PictureErrorBox(); });
  steps_.push_back([this] { PictureLoginFailure(); });
  // Back to the first tab before closing; nothing follows, so the tour ends here.
  steps_.push_back([this] {
    window_.Tabs()->setCurrentIndex(0);
    window_.close();
  });
  Later(kSettleMs, [this] { Next(); });
}

// next_ is advanced before the step runs, so a step may call Next from inside itself; past the
// last step nothing happens.
void CScreenshotTour::Next() {
  if (next_ >= steps_.size()) return;
  steps_[next_++]();
}

void CScreenshotTour::Save(QWidget* widget, const QString& name) {
  const QString path = QDir(directory_).filePath(name + ".png");
  // grab renders the widget as it now stands; the file takes the name plus ".png" in the tour's
  // folder.
  if (widget->grab().save(path)) {
    std::printf("screenshots: %s\n", qPrintable(path));
  } else {
    std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
    ++failures_;
  }
  // Flushed so that each line appears at once when stdout goes to a pipe or a file.
  std::fflush(stdout);
}

// Pictures one tab per timer round and calls itself until pageIndex_ passes the last tab, then
// moves on. The name joins the one-based, two-digit tab number and the caption's stem: a third tab
// captioned "User Log" gives "03-user-log.png".
void CScreenshotTour::PicturePages() {
  QTabWidget* tabs = window_.Tabs();
  if (pageIndex_ >= tabs->count()) {
    Next();
    return;
  }
  tabs->setCurrentIndex(pageIndex_);
  Later(kSettleMs, [this, tabs] {
    Save(&window_, QString("%1-%2")
                       .arg(pageIndex_ + 1, 2, 10, QChar('0'))
                       .arg(FileStem(tabs->tabText(pageIndex_))));
    ++pageIndex_;
    PicturePages();
  });
}

QSet<QWidget*> CScreenshotTour::VisibleWindows() const {
  QSet<QWidget*> shown;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible()) shown.insert(w);
  }
  return shown;
}

void CScreenshotTour::PictureDialog(QWidget* page, int buttonId, const QString& name) {
  window_.Tabs()->setCurrentIndex(window_.Tabs()->indexOf(page));
  QAbstractButton* button = ButtonWithHelpId(page, buttonId);
  if (!button || !button->isEnabled()) {
    std::printf("screenshots: no %s yet (no enabled button %d on the page)\n", qPrintable(name), buttonId);
    Next();
    return;
  }
  // The top-level windows already showing before the click; the new dialog is whichever window is
  // not among them.
  const QSet<QWidget*> before = VisibleWindows();
  // Armed before the click: a dialog that runs its own loop is pictured
  // and cancelled from inside that loop.
  Later(kDialogMs, [this, before, name] {
    // The active modal widget counts only if it is new; otherwise any newly visible top-level
    // window is taken, the last one met when there are several.
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || before.contains(dialog)) {
      dialog = nullptr;
      for (QWidget* w : VisibleWindows()) {
        if (!before.contains(w)) dialog = w;
      }
    }
    if (!dialog) {
      std::printf("screenshots: no %s yet (its button opened nothing)\n", qPrintable(name));
    } else if (auto* editor = qobject_cast<CWorldSettingsPages*>(dialog)) {
      // The editor's five pages, one picture each.
      for (int i = 0; i < editor->Tabs()->count(); ++i) {
        // Each editor tab is saved under the name, the tab's one-based number and its caption's
        // stem.
        editor->Tabs()->setCurrentIndex(i);
        Save(editor, QString("%1-%2-%3").arg(name).arg(i + 1).arg(FileStem(editor->Tabs()->tabText(i))));
      }
      // Rejecting cancels the dialog and ends its event loop when it runs one.
      editor->reject();
    } else {
      Save(dialog, name);
      if (auto* d = qobject_cast<QDialog*>(dialog)) {
        d->reject();
      } else {
        dialog->close();
      }
    }
    Later(kSettleMs, [this] { Next(); });
  });
  button->click();
}

void CScreenshotTour::PictureHelp() {
  auto* login = window_.Page<CLoginPage>();
  window_.Tabs()->setCurrentIndex(0);
  // The help window closes itself when another window turns active.
  QPointer<CHelpWnd> help = CHelpWnd::ShowHelp(login->DialogId(), 1032, &window_);
  Later(kSettleMs, [this, help] {
    if (!help) {
      std::printf("screenshots: no help-window (it closed before its picture)\n");
      Next();
      return;
    }
    Save(help, "help-window");
    help->close();
    Next();
  });
}

void CScreenshotTour::PictureErrorBox() {
  // An error as the engine reports it, shown the way the setting asks.
  window_.Tabs()->setCurrentIndex(window_.Tabs()->indexOf(window_.Page<CErrorLogPage>()));
  // The error is logged on the engine's thread, the way an error from the engine would be.
  window_.Link().Post([](corvane::CRobot& robot) {
    robot.LogError("Unable to enter world (reason: %s)", {"no such world"});
  });
  Later(kSettleMs, [this] { LookForErrorBox(); });
}

void CScreenshotTour::LookForErrorBox() {
  // After the first look, up to 19 more looks 200 ms apart, about 4 seconds; without a box the
  // tour goes on with no picture.
  if (QWidget* box = window_.ErrorBox()) {
    Save(&window_, "error-log-with-error");
    Save(box, "error-message");
    box->close();
    Later(kSettleMs, [this] { Next(); });
  } else if (++errorBoxTries_ < 20) {
    Later(200, [this] { LookForErrorBox(); });
  } else {
    std::printf("screenshots: no error message window (\"showmsgbox\" is off)\n");
    Next();
  }
}

void CScreenshotTour::PictureLoginFailure() {
  // A restart with a citizen number the universe does not know: the page
  // says the start failed and the log says why and what to check.
  auto* login = window_.Page<CLoginPage>();
  window_.Tabs()->setCurrentWidget(login);
  login->LoginIdEdit()->setText("8");
  login->StartButton()->click();
  Later(kSettleMs, [this] { LookForLoginFailure(); });
}

void CScreenshotTour::LookForLoginFailure() {
  auto* login = window_.Page<CLoginPage>();
  // A failed start shows as Start enabled again with a status beginning "The start failed". Up to
  // 59 more looks 250 ms apart, about 15 seconds; the pictures are taken even when the failure
  // never shows.
  const bool failed = login->StartButton()->isEnabled() &&
                      login->Status()->text().startsWith("The start failed");
  if (!failed && ++loginFailureTries_ < 60) {
    Later(250, [this] { LookForLoginFailure(); });
    return;
  }
  if (!failed) std::printf("screenshots: the start with citizen 8 did not fail in time\n");
  Save(&window_, "login-failure");
  // The message box is optional: it is pictured only when the window shows one.
  if (QWidget* box = window_.ErrorBox()) {
    Save(box, "login-failure-message");
    box->close();
  }
  window_.Tabs()->setCurrentWidget(window_.Page<CErrorLogPage>());
  Later(kSettleMs, [this] {
    Save(&window_, "login-failure-error-log");
    Next();
  });
}
