// The main window as its owner uses it: the sheet and Apply, keys that must
// not close it, the error window, the logs, closing, the about links.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDesktopServices>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>

#include "engine/robot.h"
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QTreeWidget>

#include "config/dict_list.h"
#include "config/midi_list.h"
#include "config/world_set_list.h"
#include "ui/data_edit_dialog.h"
#include "ui/dict_edit_dialog.h"
#include "ui/midi_edit_dialog.h"
#include "ui/midi_timing_dialog.h"
#include "ui/about_page.h"
#include "ui/elided_tips.h"
#include "ui/help_window.h"
#include "ui/world_page.h"
#include "ui/world_set_editor.h"
#include "ui/error_log_page.h"
#include "ui/hyper_link.h"
#include "ui/log_view.h"
#include "ui/login_page.h"
#include "ui/user_log_page.h"
#include "ui/window_fixture.h"

namespace {

using ui_test::WaitFor;
using ui_test::WindowFixture;

TEST_F(WindowFixture, SheetHasItsPagesInOrderAndApplyFollowsChanges) {
  Open();
  EXPECT_TRUE(window->windowTitle().startsWith("Corvane Build 49"));
  const QStringList expected = {"Login", "Announcements", "Dictionary", "Ejection",
                                "Midi",  "Property",      "World",      "User Log",
                                "Data",  "Error Log",     "About"};
  QStringList captions;
  for (int i = 0; i < window->Tabs()->count(); ++i) captions << window->Tabs()->tabText(i);
  EXPECT_EQ(captions, expected);

  EXPECT_FALSE(window->ApplyButton()->isEnabled()) << "nothing changed yet";
  auto* errorLog = window->Page<CErrorLogPage>();
  window->Tabs()->setCurrentWidget(errorLog);
  errorLog->ShowMessageBox()->click();
  EXPECT_TRUE(window->ApplyButton()->isEnabled());
  window->ApplyButton()->click();
  EXPECT_FALSE(window->ApplyButton()->isEnabled());
  EXPECT_FALSE(errorLog->Changed());
}

// An edited setting reaches the engine and, by the next tick, the file.
TEST_F(WindowFixture, ApplyWritesTheSettingsAndTheEngineSeesThem) {
  Open("[login]\nname=Corvane\n[errorlog]\nshowmsgbox=1\n");
  auto* login = window->Page<CLoginPage>();
  ui_test::TypeInto(login->NameEdit(), "Warden");
  auto* errorLog = window->Page<CErrorLogPage>();
  errorLog->ShowMessageBox()->click();
  ASSERT_TRUE(window->ApplyButton()->isEnabled());
  window->ApplyButton()->click();

  EXPECT_TRUE(WaitFor([&] {
    const std::string text = IniText();
    return text.find("name=Warden") != std::string::npos &&
           text.find("showmsgbox=0") != std::string::npos;
  })) << IniText();
  EXPECT_EQ(Ask<std::string>([](corvane::CRobot& r) { return r.Ini().name.Get(); }), "Warden");
  EXPECT_EQ(Ask<int>([](corvane::CRobot& r) { return r.Ini().showMsgBox.Get(); }), 0);
}

// Enter in an edit of any page leaves the window open and presses nothing.
TEST_F(WindowFixture, EnterInAnyEditNeitherClosesNorPresses) {
  Open();
  int presses = 0;
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    QObject::connect(b, &QAbstractButton::pressed, [&] { ++presses; });
    QObject::connect(b, &QAbstractButton::clicked, [&] { ++presses; });
  }
  int edits = 0;
  for (int i = 0; i < window->Tabs()->count(); ++i) {
    window->Tabs()->setCurrentIndex(i);
    QWidget* page = window->Tabs()->widget(i);
    QList<QWidget*> targets;
    for (QLineEdit* e : page->findChildren<QLineEdit*>()) targets << e;
    for (QAbstractSpinBox* s : page->findChildren<QAbstractSpinBox*>()) targets << s;
    for (QWidget* target : targets) {
      if (!target->isVisibleTo(page) || !target->isEnabled()) continue;
      ++edits;
      target->setFocus();
      ui_test::PressKey(target, Qt::Key_Return);
      ui_test::PressKey(target, Qt::Key_Enter);
      QCoreApplication::processEvents();
      ASSERT_TRUE(window->isVisible()) << "closed by Enter on page " << i;
      ASSERT_FALSE(window->Closed());
      ASSERT_EQ(presses, 0) << "Enter pressed a button on page " << i;
    }
  }
  EXPECT_GE(edits, 6) << "the Login page alone has six edits";
}

// With "showmsgbox" an error opens a message window that leaves the window
// usable; without it the error only goes to the log.
TEST_F(WindowFixture, ErrorsGoToTheLogAndToAMessageWindowOnlyWhenAsked) {
  Open("[errorlog]\nshowmsgbox=1\n");
  auto* errorLog = window->Page<CErrorLogPage>();
  link->Post([](corvane::CRobot& r) { r.LogError("first failure %s", {"here"}); });
  ASSERT_TRUE(WaitFor([&] { return window->ErrorBox() != nullptr; }));
  QMessageBox* box = window->ErrorBox();
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->windowTitle(), "R. Corvane: Something went wrong...");
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  EXPECT_TRUE(box->text().contains("first failure here"));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the message window is not modal";
  EXPECT_TRUE(errorLog->Log()->toPlainText().contains("first failure here"));
  box->close();
  ASSERT_TRUE(WaitFor([&] { return window->ErrorBox() == nullptr; }));

  // Showing it must not wait for the user: the call comes back with it open.
  emit link->errorMessageBox("direct line\r\n");
  ASSERT_NE(window->ErrorBox(), nullptr);
  EXPECT_TRUE(window->ErrorBox()->isVisible());
  window->ErrorBox()->close();
  ASSERT_TRUE(WaitFor([&] { return window->ErrorBox() == nullptr; }));

  errorLog->ShowMessageBox()->click();
  window->Apply();
  link->Post([](corvane::CRobot& r) { r.LogError("second failure"); });
  ASSERT_TRUE(WaitFor([&] { return errorLog->Log()->toPlainText().contains("second failure"); }));
  Barrier();
  EXPECT_EQ(window->ErrorBox(), nullptr);

  // Clearing the view keeps the last error for the status reply.
  errorLog->ClearButton()->click();
  EXPECT_TRUE(errorLog->Log()->toPlainText().isEmpty());
  EXPECT_NE(Ask<std::string>([](corvane::CRobot& r) { return r.LastErrorLine(); }).find("second failure"),
            std::string::npos);
}

// New lines show at the end without taking away what the user selected.
TEST_F(WindowFixture, LogLinesAppendBelowTheUsersSelection) {
  Open();
  auto* userLog = window->Page<CUserLogPage>();
  emit link->userLogLine("alpha entry");
  emit link->userLogLine("beta entry");
  CLogView* view = userLog->Log();
  QTextCursor select(view->document());
  select.setPosition(0);
  select.setPosition(5, QTextCursor::KeepAnchor);
  view->setTextCursor(select);
  for (int i = 0; i < 200; ++i) emit link->userLogLine(QString("line %1").arg(i));
  EXPECT_EQ(view->textCursor().selectedText(), "alpha");
  const QStringList lines = view->toPlainText().split('\n');
  ASSERT_EQ(lines.size(), 202);
  EXPECT_EQ(lines.front(), "alpha entry");
  EXPECT_EQ(lines.back(), "line 199");
  EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
  userLog->ClearButton()->click();
  EXPECT_TRUE(view->toPlainText().isEmpty());
}

// The log keeps its newest lines only, and the user's selection follows its
// text when the oldest lines go.
TEST_F(WindowFixture, LogDropsItsOldestLinesAndKeepsTheSelection) {
  Open();
  CLogView* view = window->Page<CUserLogPage>()->Log();
  EXPECT_EQ(view->document()->maximumBlockCount(), CLogView::kMaxLines);
  view->document()->setMaximumBlockCount(50);  // a smaller log, same rules
  for (int i = 0; i < 40; ++i) emit link->userLogLine(QString("line %1\r\n").arg(i));
  QTextCursor select(view->document());
  select.setPosition(view->document()->findBlockByNumber(30).position());
  select.setPosition(select.position() + 7, QTextCursor::KeepAnchor);
  view->setTextCursor(select);
  ASSERT_EQ(view->textCursor().selectedText(), "line 30");
  for (int i = 40; i < 70; ++i) emit link->userLogLine(QString("line %1").arg(i));
  const QStringList lines = view->toPlainText().split('\n');
  ASSERT_EQ(lines.size(), 50);
  EXPECT_EQ(lines.front(), "line 20");
  EXPECT_EQ(lines.back(), "line 69");
  EXPECT_EQ(view->textCursor().selectedText(), "line 30");
  EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
}

// Every way of closing hands the pages' values to the engine, which saves
// them, and ends the engine's thread.
TEST_F(WindowFixture, ClosingStoresThePagesAndSaves) {
  struct Case {
    const char* how;
    std::function<void(CCorvaneDlg&, CEngineLink&)> close;
  };
  const std::vector<Case> cases = {
      {"Close button", [](CCorvaneDlg& w, CEngineLink&) { w.CloseButton()->click(); }},
      {"close box", [](CCorvaneDlg& w, CEngineLink&) { w.close(); }},
      {"quit action", [](CCorvaneDlg&, CEngineLink& l) { emit l.quitRequested(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    window.reset();
    link.reset();
    Open("[login]\nname=Corvane\n[errorlog]\nshowmsgbox=1\n");
    ui_test::TypeInto(window->Page<CLoginPage>()->NameEdit(), "Closer");
    window->Page<CErrorLogPage>()->ShowMessageBox()->click();
    // Not applied: closing alone must keep them.
    c.close(*window, *link);
    ASSERT_TRUE(WaitFor([&] { return window->Closed(); }));
    EXPECT_FALSE(link->ThreadStarted()) << "the engine's thread has ended";
    const std::string text = IniText();
    EXPECT_NE(text.find("name=Closer"), std::string::npos) << text;
    EXPECT_NE(text.find("showmsgbox=0"), std::string::npos) << text;
  }
}

TEST_F(WindowFixture, CannotBeMadeSmallerThanItsFirstSize) {
  Open();
  const QSize first = window->size();
  window->resize(first.width() / 2, first.height() / 2);
  QCoreApplication::processEvents();
  EXPECT_GE(window->width(), first.width());
  EXPECT_GE(window->height(), first.height());
  window->resize(first.width() + 50, first.height() + 40);
  QCoreApplication::processEvents();
  EXPECT_EQ(window->size(), QSize(first.width() + 50, first.height() + 40));
}

// The about page's links lead to help pages shipped with the program, which
// open in its help window; a link turns purple once opened.
TEST_F(WindowFixture, AboutLinksOpenTheShippedHelpPages) {
  Open();
  auto* about = window->Page<CAboutPage>();
  window->Tabs()->setCurrentWidget(about);
  struct Case {
    CHyperLink* link;
    const char* page;
  };
  for (const Case& c : {Case{about->FaqLink(), "faq.htm"}, Case{about->HomeLink(), "corvane.htm"}}) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(c.link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(c.link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(c.link->toolTip(), c.link->Url().toString());
    ui_test::ClickAt(c.link);
    ASSERT_NE(CHelpWnd::Current(), nullptr);
    EXPECT_EQ(CHelpWnd::Current()->PageName(), c.page);
    EXPECT_FALSE(CHelpWnd::Current()->Browser()->toPlainText().trimmed().isEmpty());
    EXPECT_TRUE(c.link->Visited());
    EXPECT_EQ(c.link->palette().color(QPalette::WindowText), QColor(128, 0, 128));
    CHelpWnd::Current()->close();
  }
  // Anything else still goes to the system's handler.
  QTextBrowser handler;  // stands in for the system's browser
  QDesktopServices::setUrlHandler("http", &handler, "setSource");
  CHyperLink web(QUrl("http://127.0.0.1/"));
  web.Open();
  QDesktopServices::unsetUrlHandler("http");
  EXPECT_EQ(handler.source(), QUrl("http://127.0.0.1/"));
  EXPECT_TRUE(web.Visited());
}

// Lines arriving with the cursor at the end (an empty log, or the owner
// clicked there) are not selected; a selection the owner made stays.
TEST_F(WindowFixture, LogLinesAreNeverSelectedAsTheyArrive) {
  Open();
  struct Case {
    CLogView* view;
    std::function<void(const QString&)> append;
  };
  const std::vector<Case> cases = {
      {window->Page<CUserLogPage>()->Log(), [&](const QString& l) { emit link->userLogLine(l); }},
      {window->Page<CErrorLogPage>()->Log(), [&](const QString& l) { emit link->errorLine(l + "\r\n"); }},
  };
  for (const Case& c : cases) {
    CLogView* view = c.view;
    c.append("first");
    EXPECT_FALSE(view->textCursor().hasSelection()) << "an empty log selected its first line";
    QTextCursor end(view->document());
    end.movePosition(QTextCursor::End);
    view->setTextCursor(end);
    c.append("second");
    EXPECT_FALSE(view->textCursor().hasSelection()) << "a cursor at the end selected the new line";
    // A selection reaching the end keeps its text and does not grow.
    QTextCursor select(view->document());
    select.setPosition(view->document()->findBlockByNumber(1).position());
    select.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    view->setTextCursor(select);
    c.append("third");
    EXPECT_EQ(view->textCursor().selectedText(), "second");
    EXPECT_EQ(view->toPlainText(), "first\nsecond\nthird");
  }
}

// A first start (no settings file) opens on the Login page with a note of
// what to fill in; a later one does not.
TEST_F(WindowFixture, AFirstStartOpensOnTheLoginPageWithANote) {
  Open();
  auto* login = window->Page<CLoginPage>();
  EXPECT_TRUE(window->FirstStart());
  EXPECT_EQ(window->Tabs()->currentWidget(), login);
  ASSERT_TRUE(login->FirstStartNote()->isVisible());
  const QString note = login->FirstStartNote()->text();
  for (const char* word : {"Universe", "citizen number", "privilege password", "world", "Start Bot"}) {
    EXPECT_TRUE(note.contains(word)) << word;
  }
  window.reset();
  link.reset();
  ASSERT_FALSE(IniText().empty()) << "closing saved the settings";
  Open(IniText());
  EXPECT_FALSE(window->FirstStart());
  EXPECT_FALSE(window->Page<CLoginPage>()->FirstStartNote()->isVisible());
}

// Where the texts point the owner: the user log's file beside Corvane.ini,
// and the password of CORVANE_PRIVPW, which the field then neither shows
// nor takes (and closing keeps the stored one).
TEST_F(WindowFixture, TextsSayWhereTheLogAndThePasswordComeFrom) {
  ::setenv("CORVANE_PRIVPW", "from-environment", 1);
  Open("[login]\nprivpw=stored-pw\n");
  ::unsetenv("CORVANE_PRIVPW");
  auto* userLog = window->Page<CUserLogPage>();
  EXPECT_TRUE(userLog->FileHint()->text().contains("beside Corvane.ini")) << userLog->FileHint()->text().toStdString();
  EXPECT_TRUE(userLog->FileHint()->text().contains(QDir::toNativeSeparators(QString::fromStdString(dir.Path()))))
      << userLog->FileHint()->text().toStdString();

  auto* login = window->Page<CLoginPage>();
  EXPECT_TRUE(login->PasswordEdit()->isReadOnly());
  EXPECT_TRUE(login->PasswordEdit()->text().isEmpty());
  EXPECT_TRUE(login->PasswordNote()->isVisible());
  EXPECT_TRUE(login->PasswordNote()->text().contains("CORVANE_PRIVPW"));
  window->close();
  ASSERT_TRUE(WaitFor([&] { return window->Closed(); }));
  EXPECT_NE(IniText().find("privpw=stored-pw"), std::string::npos) << IniText();

  window.reset();
  link.reset();
  Open(IniText());
  login = window->Page<CLoginPage>();
  EXPECT_FALSE(login->PasswordEdit()->isReadOnly());
  EXPECT_EQ(login->PasswordEdit()->text(), "stored-pw");
  EXPECT_FALSE(login->PasswordNote()->isVisible());
}

// Every control of every page lies inside the page at the default size,
// which fits a 1366x768 screen with a title bar and a panel.
TEST_F(WindowFixture, EveryPageShowsAllItsControlsAtTheDefaultSize) {
  Open();
  QCoreApplication::processEvents();
  EXPECT_LE(window->width(), 1366);
  EXPECT_LE(window->height(), 700);
  for (int i = 0; i < window->Tabs()->count(); ++i) {
    window->Tabs()->setCurrentIndex(i);
    QWidget* page = window->Tabs()->widget(i);
    QCoreApplication::processEvents();
    SCOPED_TRACE(window->Tabs()->tabText(i).toStdString());
    EXPECT_TRUE(page->findChildren<QScrollArea*>(Qt::FindDirectChildrenOnly).isEmpty());
    for (QWidget* w : page->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(page) || w->isWindow()) continue;
      const QRect at(w->mapTo(page, QPoint(0, 0)), w->size());
      EXPECT_TRUE(page->rect().contains(at)) << w->metaObject()->className() << " "
                                             << w->objectName().toStdString() << " at " << at.x() << ","
                                             << at.y() << " " << at.width() << "x" << at.height();
      EXPECT_GE(w->height(), std::min(w->minimumSizeHint().height(), 1))
          << w->metaObject()->className() << " squeezed";
    }
  }
}

// Every dialog a page opens shows all its controls at its default size.
TEST_F(WindowFixture, EveryDialogShowsAllItsControlsAtItsDefaultSize) {
  Open();
  CIniMidiList midiList;
  midiList.Add("http://127.0.0.1/a-rather-long-folder-name/and-a-long-file-name.mid", 0);
  auto dictEditor = [&] {
    auto* d = new CDictEditDlg(window.get());
    d->Setup(CDictMember{}, std::nullopt, false);
    return d;
  };
  const std::vector<std::pair<const char*, std::function<QDialog*()>>> dialogs = {
      {"dictionary entry", dictEditor},
      {"midi entry", [&] { return new CMidiEditDlg(window.get()); }},
      {"data edit", [&] { return new CDataEditDlg(window.get()); }},
      {"midi timing", [&] { return new CTimingDlg(midiList, window.get()); }},
      {"world settings", [&] { return new CWorldSettingsPages(*link, CWorldSetMember{}, window.get()); }},
  };
  for (const auto& [name, make] : dialogs) {
    SCOPED_TRACE(name);
    std::unique_ptr<QDialog> dialog(make());
    dialog->show();
    QCoreApplication::processEvents();
    EXPECT_LE(dialog->width(), 1366);
    EXPECT_LE(dialog->height(), 700);
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(dialog.get()) || w->isWindow()) continue;
      const QRect at(w->mapTo(dialog.get(), QPoint(0, 0)), w->size());
      EXPECT_TRUE(dialog->rect().contains(at)) << w->metaObject()->className();
    }
    dialog->hide();
  }
}

// The world settings editor shows all five tabs; cut cells of the lists
// show their whole text as a tooltip.
TEST_F(WindowFixture, EditorTabsFitAndCutCellsShowTheirText) {
  Open();
  CWorldSettingsPages editor(*link, CWorldSetMember{}, window.get());
  editor.show();
  QCoreApplication::processEvents();
  QTabBar* bar = editor.Tabs()->tabBar();
  ASSERT_EQ(bar->count(), 5);
  for (int i = 0; i < bar->count(); ++i) {
    EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << bar->tabText(i).toStdString();
  }
  EXPECT_LE(editor.width(), 1366);
  EXPECT_LE(editor.height(), 700);
  editor.reject();

  auto* world = window->Page<CWorldPage>();
  window->Tabs()->setCurrentWidget(world);
  QCoreApplication::processEvents();
  const QString welcome = "Welcome to the finest world of the universe, where the sun always shines";
  auto* row = new QTreeWidgetItem(world->List(), QStringList{"Dawn", "", "", "", "", welcome});
  const int timeColumn = world->List()->columnCount() - 1;
  row->setText(timeColumn, "06:00");
  auto* tips = qobject_cast<CElidedTips*>(world->List()->itemDelegate());
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(tips->TipFor(world->List()->model()->index(0, 5)), welcome);
  EXPECT_EQ(tips->TipFor(world->List()->model()->index(0, 0)), "");
  // Every column in sight, "Time" included.
  const int timeRight = world->List()->header()->sectionViewportPosition(timeColumn) +
                        world->List()->header()->sectionSize(timeColumn);
  EXPECT_LE(timeRight, world->List()->viewport()->width());
  EXPECT_EQ(tips->TipFor(world->List()->model()->index(0, timeColumn)), "");
}

}  // namespace
