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
#include "ui/about_page.h"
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

// The about page's links go to the system's handler and turn purple.
TEST_F(WindowFixture, AboutLinksOpenThroughTheSystemHandler) {
  Open();
  QTextBrowser handler;  // stands in for the system's browser
  QDesktopServices::setUrlHandler("http", &handler, "setSource");
  auto* about = window->Page<CAboutPage>();
  window->Tabs()->setCurrentWidget(about);
  CHyperLink* faq = about->FaqLink();
  EXPECT_EQ(faq->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_EQ(faq->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(faq->toolTip(), faq->Url().toString());
  ui_test::ClickAt(faq);
  QDesktopServices::unsetUrlHandler("http");
  EXPECT_EQ(handler.source(), faq->Url());
  EXPECT_TRUE(faq->Visited());
  EXPECT_EQ(faq->palette().color(QPalette::WindowText), QColor(128, 0, 128));
  EXPECT_FALSE(about->HomeLink()->Visited());
}

}  // namespace
