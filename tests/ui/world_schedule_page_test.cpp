// Editing the schedule on the World page: add, edit and delete through the
// five-page editor, and what reaches the engine.
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include "pages_test_util.h"
#include "ui/main_window.h"
#include "ui/midi_page.h"
#include "ui/midi_timing_dialog.h"
#include "ui/world_page.h"
#include "ui/world_set_editor.h"
#include "window_fixture.h"

namespace {

using ui_test::Control;
using ui_test::LinkFixture;
using ui_test::WindowFixture;

// Each test gets a link built from an ini whose [worldsettings] has timebase=1, plus a World page
// loaded from that robot's ini before any control is touched.
class WorldSchedulePage : public LinkFixture {
 protected:
  void SetUp() override {
    MakeLink("[worldsettings]\ntimebase=1\n");
    page = std::make_unique<CWorldPage>(*link);
    page->Load(link->Robot().Ini());
  }
  void TearDown() override {
    // The page is reset before the base TearDown so it is destroyed while the link it was
    // constructed on still exists.
    page.reset();
    LinkFixture::TearDown();
  }
  CWorldSettingsPages* Editor() {
    CWorldSettingsPages* editor = nullptr;
    // Polls for up to 2000 ms for the editor to appear as a child of the page; on timeout it
    // returns nullptr, which is why every caller asserts on the result.
    ui_test::WaitFor([&] { return (editor = page->findChild<CWorldSettingsPages*>()) != nullptr; }, 2000);
    return editor;
  }
  // Adds an entry at hh:mm with a welcome message through the editor.
  void Add(int hour, int minute, const QString& welcome) {
    Control<QPushButton>(page.get(), 1242)->click();
    CWorldSettingsPages* editor = Editor();
    // ASSERT_TRUE inside a void helper ends only Add itself, not the test, so a test calling Add
    // goes on with one entry fewer and fails on its own checks.
    ASSERT_TRUE(editor);
    QWidget* general = editor->Page(0);
    Control<QLineEdit>(general, 1207)->setText(QString::number(hour));
    Control<QLineEdit>(general, 1208)->setText(QString::number(minute));
    // Ticking 1082 is what enables and flags the welcome field 1079; left unticked, the welcome
    // would not count and the row would read "(unchanged)".
    Control<QCheckBox>(general, 1082)->setChecked(true);
    Control<QLineEdit>(general, 1079)->setText(welcome);
    editor->accept();
    QCoreApplication::processEvents();  // the editor deletes itself
  }
  QString MessageText() {
    QMessageBox* box = nullptr;
    // Waits up to 2000 ms for a message box under the page and returns an empty string if none
    // shows, so a missing box fails as a text mismatch.
    ui_test::WaitFor([&] { return (box = page->findChild<QMessageBox*>()) != nullptr; }, 2000);
    QString text = box ? box->text() : QString();
    if (box) box->close();
    // Lets the close take effect before the caller clicks the next button and waits for another
    // box.
    QCoreApplication::processEvents();
    return text;
  }

  std::unique_ptr<CWorldPage> page;
};

// Entries are added out of time order (18, 6, 12) so the list order shows sorting, not insertion;
// column 10 holds the time, column 5 the welcome, and column 1 reads "(unchanged)" because only
// the welcome was flagged.
TEST_F(WorldSchedulePage, AddedEntriesAreSortedAndReachTheEngineOnApply) {
  Add(18, 0, "evening");
  Add(6, 0, "morning");
  Add(12, 0, "noon");
  EXPECT_TRUE(page->Changed());
  QStringList times = ui_test::Rows(page->List(), 10);
  EXPECT_EQ(times, (QStringList{"06:00", "12:00", "18:00"}));
  EXPECT_EQ(page->List()->topLevelItem(0)->text(5), "morning");
  EXPECT_EQ(page->List()->topLevelItem(0)->text(1), "(unchanged)");

  ui_test::Apply(*link, *page);
  // Reads the welcomes back from the robot's own list through the link, so the check sees what
  // Apply delivered rather than the page's copy.
  auto stored = ui_test::Ask<std::vector<std::string>>(*link, [](corvane::CRobot& robot) {
    std::vector<std::string> welcomes;
    for (const CWorldSetMember& m : robot.Ini().worldSetList.List()) welcomes.push_back(m.welcome);
    return welcomes;
  });
  EXPECT_EQ(stored, (std::vector<std::string>{"morning", "noon", "evening"}));
}

TEST_F(WorldSchedulePage, EditReplacesTheSelectedEntryAndDeleteRemovesIt) {
  Add(6, 0, "morning");
  Add(12, 0, "noon");
  // Rows are sorted, so index 1 is "noon" at 12:00.
  page->List()->setCurrentItem(page->List()->topLevelItem(1));
  Control<QPushButton>(page.get(), 1243)->click();
  CWorldSettingsPages* editor = Editor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(Control<QLineEdit>(editor->Page(0), 1079)->text(), "noon");
  // Moving noon to 05:00 sorts it ahead of morning at 06:00; two rows rather than three show the
  // edit replaced the entry instead of adding one.
  Control<QLineEdit>(editor->Page(0), 1207)->setText("5");
  editor->accept();
  QCoreApplication::processEvents();
  EXPECT_EQ(ui_test::Rows(page->List(), 5), (QStringList{"noon", "morning"}));

  // Selection is cleared first so that only row 1, now "morning", is selected when Delete is
  // clicked.
  page->List()->clearSelection();
  page->List()->topLevelItem(1)->setSelected(true);
  Control<QPushButton>(page.get(), 1244)->click();
  EXPECT_EQ(ui_test::Rows(page->List(), 5), (QStringList{"noon"}));
}

// On a freshly loaded page nothing is selected, so both buttons must answer with a message and
// leave the page unchanged.
TEST_F(WorldSchedulePage, EditAndDeleteWithoutASelectionSaySo) {
  Control<QPushButton>(page.get(), 1243)->click();
  EXPECT_EQ(MessageText(), "Unable to locate world entry.");
  Control<QPushButton>(page.get(), 1244)->click();
  EXPECT_EQ(MessageText(), "Please choose an item to delete.");
  EXPECT_FALSE(page->Changed());
}

TEST_F(WorldSchedulePage, ClockSaysNotAvailableWhileTheBotIsStopped) {
  // The link thread has to run for the page's clock request to be answered at all.
  link->StartThread();
  // The label starts as "N/A": only a fresh answer may put it back.
  page->Clock()->setText("--:--");
  // Clicking 1062 sets off a fresh request; waiting for "N/A" proves the answer arrived, since the
  // label was overwritten with "--:--" just above.
  Control<QRadioButton>(page.get(), 1062)->click();
  EXPECT_TRUE(ui_test::WaitFor([&] { return page->Clock()->text() == "N/A"; }));
}

// "Advanced" on the Midi page opens the timing dialog on the window.
TEST_F(WindowFixture, AdvancedOpensTheMidiTimingDialog) {
  Open();
  auto* midi = window->Page<CMidiPage>();
  ASSERT_TRUE(midi);
  auto* advanced = Control<QPushButton>(midi, 1214);
  ASSERT_TRUE(advanced);
  // The button has to be enabled, or click() would do nothing and the wait below would only time
  // out.
  ASSERT_TRUE(advanced->isEnabled());
  advanced->click();
  // The dialog is looked for on the window, not the page, and polled because it need not exist
  // right after the click.
  EXPECT_TRUE(ui_test::WaitFor([&] { return window->findChild<CTimingDlg*>() != nullptr; }, 2000));
}

}  // namespace
