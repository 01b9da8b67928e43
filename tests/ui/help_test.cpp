// Context help: which page answers which control of which dialog, the one
// help window, and F1 and the question-mark click in the main window.
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <map>
#include <set>

#include "ui/help_table.h"
#include "ui/help_window.h"
#include "ui/login_page.h"
#include "ui/user_log_page.h"
#include "ui/window_fixture.h"

namespace {

using ui_test::WaitFor;
using ui_test::WindowFixture;

struct HelpCase {
  int dialog;
  int control;
  const char* page;
};

TEST(HelpTable, ResolvesEachDialogsControlsToTheirPages) {
  const HelpCase cases[] = {
      // One control of each page and dialog.
      {help::kLoginPage, 1006, "loginidedit.htm"},
      {help::kAnnouncePage, 1017, "arrivaledit.htm"},
      {help::kDictionaryPage, 179, "dictionarylist.htm"},
      {help::kEjectionPage, 1056, "badnameslist.htm"},
      {help::kMidiPage, 1027, "midifilelist.htm"},
      {help::kObjectsPage, 1159, "propmap.htm"},
      {help::kWorldPage, 1069, "worldsetlist.htm"},
      {help::kUserLogPage, 1275, "nohelp.htm"},
      {help::kDataPage, 1192, "datalist.htm"},
      {help::kErrorLogPage, 1245, "errorclearbutton.htm"},
      {help::kErrorLogPage, 1036, "errmsgboxcheck.htm"},
      {help::kDictEntryDialog, 1031, "actioncombo.htm"},
      {help::kMidiEntryDialog, 1026, "midiedit.htm"},
      {help::kDataEditDialog, 1183, "edit1.htm"},
      {help::kWorldEditGeneral, 1075, "jpgedit.htm"},
      // The four numbers two dialogs share, answered by the asking dialog.
      {help::kLoginPage, 1032, "startbotbutton.htm"},
      {help::kDictEntryDialog, 1032, "dataedit2.htm"},
      {help::kDataPage, 1194, "dataeditbutton.htm"},
      {help::kDataEditDialog, 1194, "typeradio1.htm"},
      {help::kUserLogPage, 1232, "clearbutton.htm"},
      {help::kLoginPage, 1232, "debugbutton.htm"},
      {help::kDictEntryDialog, 3, "presetbutton.htm"},
      {help::kWorldEditGeneral, 3, "picksettingsbutton.htm"},
      {help::kWorldEditSky, 3, "picksettingsbutton.htm"},
      {help::kWorldEditLighting, 3, "picksettingsbutton.htm"},
      // A shared number from a dialog that owns neither use: no page.
      {help::kDictionaryPage, 1032, "nohelp.htm"},
      {help::kMidiPage, 1194, "nohelp.htm"},
      {help::kAboutPage, 1232, "nohelp.htm"},
      {help::kLoginPage, 3, "nohelp.htm"},
      {0, 3, "nohelp.htm"},
      // The raid guard and dry run have numbers of their own; the world
      // editor's controls near them have no page.
      {help::kEjectionPage, 1290, "raidarrivalsedit.htm"},
      {help::kEjectionPage, 1293, "raidminutesedit.htm"},
      {help::kEjectionPage, 1296, "dryruncheck.htm"},
      {help::kWorldEditSky, 1250, "nohelp.htm"},
      {help::kWorldEditClouds, 1255, "nohelp.htm"},
      // Numbers without a page, the main window's own request included.
      {help::kMainWindow, 149, "nohelp.htm"},
      {help::kLoginPage, 0, "nohelp.htm"},
      {help::kLoginPage, 99999, "nohelp.htm"},
      {help::kAboutPage, 1100, "nohelp.htm"},
  };
  for (const HelpCase& c : cases) {
    EXPECT_EQ(help::HelpPageFor(c.dialog, c.control).toStdString(), c.page)
        << "dialog " << c.dialog << ", control " << c.control;
  }
}

TEST(HelpTable, HasEveryPairOnceAndOnlyTheFourSharedNumbersTwice) {
  ASSERT_EQ(help::HelpTable().size(), 206u);
  std::map<int, int> uses;
  std::set<std::string> pages;
  for (const help::HelpPair& pair : help::HelpTable()) {
    ++uses[pair.control];
    EXPECT_TRUE(pages.insert(pair.page).second) << "page twice: " << pair.page;
    EXPECT_TRUE(QString(pair.page).endsWith(".htm")) << pair.page;
  }
  std::set<int> shared;
  for (auto [control, count] : uses) {
    if (count > 1) shared.insert(control);
  }
  EXPECT_EQ(shared, (std::set<int>{3, 1032, 1194, 1232}));
  // A unique number answers whichever dialog asks.
  for (const help::HelpPair& pair : help::HelpTable()) {
    if (shared.count(pair.control)) continue;
    EXPECT_EQ(help::HelpPageFor(help::kAnnouncePage, pair.control).toStdString(), pair.page);
  }
}

// Every page the table names is among the program's resources.
TEST(HelpTable, EveryNamedPageIsAResource) {
  help::InitHelpPages();
  std::vector<std::string> names = {"nohelp.htm", "placeholders.htm"};
  for (const help::HelpPair& pair : help::HelpTable()) names.push_back(pair.page);
  for (const std::string& name : names) {
    EXPECT_TRUE(QFile::exists(QString::fromStdString(":/help/" + name))) << name;
  }
}

// The first heading of a help page as the browser shows it.
QString HeadingOf(const QString& page) {
  QFile file(":/help/" + page);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QString html = QString::fromUtf8(file.readAll());
  QRegularExpressionMatch m =
      QRegularExpression("<h\\d[^>]*>(.*?)</h\\d>", QRegularExpression::CaseInsensitiveOption |
                                                        QRegularExpression::DotMatchesEverythingOption)
          .match(html);
  if (!m.hasMatch()) return {};
  QTextDocument doc;
  doc.setHtml(m.captured(1));
  return doc.toPlainText().simplified();
}

int OpenHelpWindows() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<CHelpWnd*>(w) && w->isVisible()) ++n;
  }
  return n;
}

TEST(HelpWindow, ASecondRequestReusesTheOneWindow) {
  CHelpWnd* first = CHelpWnd::ShowHelp(help::kUserLogPage, 1232);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->windowTitle(), "Corvane Help");
  EXPECT_EQ(first->PageName(), "clearbutton.htm");
  CHelpWnd* second = CHelpWnd::ShowHelp(help::kLoginPage, 1032);
  EXPECT_EQ(OpenHelpWindows(), 1);
  EXPECT_EQ(second->PageName(), "startbotbutton.htm");
  const QString heading = HeadingOf("startbotbutton.htm");
  ASSERT_FALSE(heading.isEmpty());
  EXPECT_TRUE(second->Browser()->toPlainText().simplified().contains(heading))
      << second->Browser()->toPlainText().toStdString();
  // An unknown control shows the page that says there is no help.
  CHelpWnd::ShowHelp(help::kLoginPage, 4242);
  EXPECT_EQ(CHelpWnd::Current()->PageName(), "nohelp.htm");
  ASSERT_TRUE(QFile::exists(":/help/nohelp.htm"));
  EXPECT_TRUE(CHelpWnd::Current()->Browser()->toPlainText().contains("Sorry. There is"));
  CHelpWnd::Current()->close();
  EXPECT_EQ(CHelpWnd::Current(), nullptr);
}

// F1 on a focused control, and the click after "Help", ask for that control.
TEST_F(WindowFixture, F1AndTheHelpButtonAskForTheControlsPage) {
  Open();
  auto* login = window->Page<CLoginPage>();
  window->Tabs()->setCurrentWidget(login);
  login->StartButton()->setFocus();
  ui_test::PressKey(login->StartButton(), Qt::Key_F1);
  ASSERT_NE(CHelpWnd::Current(), nullptr);
  EXPECT_EQ(CHelpWnd::Current()->PageName(), "startbotbutton.htm");

  auto* userLog = window->Page<CUserLogPage>();
  window->Tabs()->setCurrentWidget(userLog);
  int cleared = 0;
  QObject::connect(userLog->ClearButton(), &QPushButton::clicked, [&] { ++cleared; });
  window->HelpButton()->click();
  EXPECT_TRUE(window->ContextHelp()->InHelpMode());
  ui_test::ClickAt(userLog->ClearButton());
  EXPECT_FALSE(window->ContextHelp()->InHelpMode());
  EXPECT_EQ(cleared, 0) << "the help click does not press the button";
  EXPECT_EQ(CHelpWnd::Current()->PageName(), "clearbutton.htm");
  EXPECT_EQ(OpenHelpWindows(), 1);

  // The window's own help request has no page of its own.
  ui_test::PressKey(window.get(), Qt::Key_F1);
  EXPECT_EQ(CHelpWnd::Current()->PageName(), "nohelp.htm");
}

}  // namespace
