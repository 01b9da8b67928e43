// The Ejection page: the bad-name list, the secure area's rules, and what
// applying it does to the settings, the settings file and the avatars in
// the world.
#include <QCheckBox>
#include <QPushButton>

#include "pages_test_util.h"
#include "ui/ejection_page.h"
#include "regex_text.h"

namespace {

using ui_test::Control;
using ui_test::LinkFixture;

std::vector<std::string> Names(const CBadNameList* list) {
  std::vector<std::string> names;
  if (list) {
    for (const CBadNameMember& m : list->List()) names.push_back(m.name);
  }
  return names;
}

class EjectionPageTest : public LinkFixture {
 protected:
  void Open(const std::string& ini = {}) {
    MakeLink(ini);
    page = std::make_unique<CEjectionPage>(*link);
    page->Load(link->Robot().Ini());
    names = Control<QTreeWidget>(page.get(), 1056);
    ASSERT_TRUE(names);
  }
  void TearDown() override {
    page.reset();
    LinkFixture::TearDown();
  }
  void Click(int id) { Control<QPushButton>(page.get(), id)->click(); }
  QCheckBox* Check(int id) { return Control<QCheckBox>(page.get(), id); }
  QLineEdit* Edit(int id) { return Control<QLineEdit>(page.get(), id); }

  std::unique_ptr<CEjectionPage> page;
  QTreeWidget* names = nullptr;
};

constexpr const char* kThreeNames = "[badnames]\nn=3\nit0=Troll\nit1=#1234\nit2=~Guest\n";

TEST_F(EjectionPageTest, ListShowsTheBadNamesInOrder) {
  Open(kThreeNames);
  EXPECT_EQ(names->headerItem()->text(0), "Name");
  EXPECT_EQ(ui_test::Rows(names), (QStringList{"Troll", "#1234", "\"Guest"}));
}

// Add appends a row and the working copy follows the rows; an in-place
// edit replaces the row's text, an edit to nothing keeps it; Delete takes
// every selected row.
TEST_F(EjectionPageTest, AddEditAndDeleteRebuildTheWorkingCopyInRowOrder) {
  Open(kThreeNames);
  Click(1070);
  EXPECT_EQ(ui_test::Rows(names).back(), "New Bad Name");
  EXPECT_EQ(Names(page->BadNames()),
            (std::vector<std::string>{"Troll", "#1234", "\"Guest", "New Bad Name"}));
  EXPECT_TRUE(page->Changed());

  names->topLevelItem(3)->setText(0, "Spammer");
  EXPECT_EQ(Names(page->BadNames()).back(), "Spammer");
  names->topLevelItem(3)->setText(0, "  ");
  EXPECT_EQ(names->topLevelItem(3)->text(0), "Spammer");
  EXPECT_EQ(Names(page->BadNames()).back(), "Spammer");

  names->clearSelection();
  names->topLevelItem(0)->setSelected(true);
  names->topLevelItem(2)->setSelected(true);
  Click(1072);
  EXPECT_EQ(ui_test::Rows(names), (QStringList{"#1234", "Spammer"}));
  EXPECT_EQ(Names(page->BadNames()), (std::vector<std::string>{"#1234", "Spammer"}));

  // The edited list is what the settings get.
  ui_test::Apply(*link, *page);
  EXPECT_EQ(Names(&link->Robot().Ini().badNames), (std::vector<std::string>{"#1234", "Spammer"}));
}

// An unedited list is not sent back, so a name the engine added since the
// page was loaded stays; an edited one replaces the settings' list.
TEST_F(EjectionPageTest, OnlyAnEditedListGoesBackToTheEngine) {
  Open(kThreeNames);
  link->Robot().Ini().badNames.Add("Latecomer");
  Check(1111)->setChecked(true);
  ui_test::Apply(*link, *page, /*apply=*/false);
  ui_test::Apply(*link, *page);
  EXPECT_EQ(link->Robot().Ini().allTourists.Get(), 1);
  EXPECT_EQ(Names(&link->Robot().Ini().badNames),
            (std::vector<std::string>{"Troll", "#1234", "\"Guest", "Latecomer"}));

  names->topLevelItem(0)->setText(0, "Griefer");
  ui_test::Apply(*link, *page);
  EXPECT_EQ(Names(&link->Robot().Ini().badNames),
            (std::vector<std::string>{"Griefer", "#1234", "\"Guest"}));
}

// The secure-area controls by their rules.
TEST_F(EjectionPageTest, SecureAreaControlsFollowTheirRules) {
  struct Case {
    bool active, ejectFull, warnFull;
    bool radius, warnRadius, warnFullBox, messages;
  };
  const Case cases[] = {
      {false, false, false, false, false, false, false},
      {false, true, true, false, false, false, false},
      {true, true, false, false, false, false, true},
      {true, true, true, false, false, false, true},
      {true, false, true, true, false, true, true},
      {true, false, false, true, true, true, true},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.active << c.ejectFull << c.warnFull);
    Check(1145)->setChecked(c.ejectFull);
    Check(1148)->setChecked(c.warnFull);
    Check(1141)->setChecked(!c.active);
    Check(1141)->click();  // the user's click runs the rules
    EXPECT_TRUE(Check(1141)->isEnabled());
    EXPECT_EQ(Edit(1138)->isEnabled(), c.radius);
    EXPECT_EQ(Edit(1139)->isEnabled(), c.warnRadius);
    EXPECT_EQ(Check(1148)->isEnabled(), c.warnFullBox);
    EXPECT_EQ(Check(1145)->isEnabled(), c.active);
    for (int id : {1137, 1150, 1149}) EXPECT_EQ(Edit(id)->isEnabled(), c.messages) << id;
    for (int id : {1151, 1152}) EXPECT_EQ(Check(id)->isEnabled(), c.messages) << id;
  }
}

// A warning zone inside the secure area grows to just outside it, whether
// the warning radius or the area radius was typed last.
TEST_F(EjectionPageTest, WarningRadiusStaysOutsideTheArea) {
  struct Case {
    int area;
    int warning;
    int typedControl;
    int shown;
  };
  const Case cases[] = {
      {200, 150, 1139, 201}, {200, 200, 1139, 201}, {200, 201, 1139, 201},
      {200, 350, 1139, 350}, {400, 350, 1138, 401},
  };
  Open("[ejection]\nsecurearea=1\nsecwarnfullarea=0\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.area << " " << c.warning);
    Edit(1138)->setText(QString::number(c.area));
    Edit(1139)->setText(QString::number(c.warning));
    emit Edit(c.typedControl)->editingFinished();
    EXPECT_EQ(Edit(1139)->text(), QString::number(c.shown));
  }
  Edit(1138)->setText("200");
  Edit(1139)->setText("150");
  ui_test::Apply(*link, *page);
  EXPECT_EQ(link->Robot().Ini().secWarnFullRadius.Get(), 201);
  EXPECT_EQ(Edit(1139)->text(), "201");
}

// The engine may switch the secure area on by itself; the page follows, so
// that closing the window keeps it on.
TEST_F(EjectionPageTest, EngineSwitchingTheSecureAreaOnIsKeptOnClose) {
  Open();
  ASSERT_FALSE(Check(1141)->isChecked());
  ASSERT_FALSE(Edit(1150)->isEnabled());
  emit link->secureAreaChanged(true);
  EXPECT_TRUE(Check(1141)->isChecked());
  EXPECT_TRUE(Edit(1150)->isEnabled());
  link->Robot().Ini().secureArea.Set(1);
  ui_test::Apply(*link, *page, /*apply=*/false);
  EXPECT_EQ(link->Robot().Ini().secureArea.Get(), 1);
}

// Applying on a running engine: the values are there when the engine is
// asked, and the next tick writes them to the settings file.
TEST_F(EjectionPageTest, ApplyReachesTheEngineAndTheFile) {
  Open(kThreeNames);
  link->StartThread();
  Edit(1060)->setText("4");
  Edit(1061)->setText("10");
  Edit(1205)->setText("15");
  Edit(1290)->setText("6");
  Edit(1291)->setText("20");
  Edit(1292)->setText("3");
  Edit(1293)->setText("9");
  Check(1294)->setChecked(true);
  Edit(1295)->setText("Raid! Calm down.");
  Check(1296)->setChecked(true);
  Click(1070);
  ui_test::Apply(*link, *page);

  struct Seen {
    int floodLines = 0, floodSeconds = 0, maxIdle = 0, arrivals = 0, seconds = 0, same = 0,
        minutes = 0, tourists = 0, dryRun = 0;
    std::string raidMsg;
    std::vector<std::string> names;
  };
  Seen seen = ui_test::Ask<Seen>(*link, [](corvane::CRobot& robot) {
    const CIniData& i = robot.Ini();
    return Seen{i.floodLines,  i.floodSeconds, i.maxIdle,       i.raidArrivals,   i.raidSeconds,
                i.raidSame,    i.raidMinutes,  i.raidTourists,  i.dryRun,         i.raidMsg.Get(),
                Names(&i.badNames)};
  });
  EXPECT_EQ(seen.floodLines, 4);
  EXPECT_EQ(seen.floodSeconds, 10);
  EXPECT_EQ(seen.maxIdle, 15);
  EXPECT_EQ(seen.arrivals, 6);
  EXPECT_EQ(seen.seconds, 20);
  EXPECT_EQ(seen.same, 3);
  EXPECT_EQ(seen.minutes, 9);
  EXPECT_EQ(seen.tourists, 1);
  EXPECT_EQ(seen.dryRun, 1);
  EXPECT_EQ(seen.raidMsg, "Raid! Calm down.");
  EXPECT_EQ(seen.names,
            (std::vector<std::string>{"Troll", "#1234", "\"Guest", "New Bad Name"}));

  EXPECT_TRUE(ui_test::WaitFor([&] {
    const std::string file = ui_test::ReadFile(dir.File("Corvane.ini"));
    return file.find("raidmsg=Raid! Calm down.") != std::string::npos &&
           file.find("it3=New Bad Name") != std::string::npos &&
           file.find("floodlines=4") != std::string::npos;
  }));
}

// Adding a present avatar's name and applying ejects it: the page sets off
// the keeper's checks on everybody present.
TEST(EjectionPageWorld, ApplyingABadNameEjectsThePresentAvatar) {
  ui_test::WorldLink world("eject_right = 7\n");
  ASSERT_TRUE(world.Boot());
  CEngineLink& link = world.Link();
  CEjectionPage page(link);
  page.Load(link.Robot().Ini());
  ASSERT_TRUE(world.StartBot());

  // Somebody else arrives, seen by the bot as "[Bert]".
  // The engine's thread pumps the library too: the current instance is
  // the library's one for everybody, so the test holds the library's lock
  // while it acts with its own instance.
  lv_handle bert = nullptr;
  lv_thread_lock_aquire();
  int rc = lvtest::CreateAndLogin(world.Server().port(), 3, "bert-pw", "Bert", &bert);
  if (rc == 0) rc = lv_enter("Beta");
  lv_int_set(LV_MY_X, 300);
  lv_int_set(LV_MY_Z, 300);
  if (rc == 0) rc = lv_state_change();
  lv_thread_lock_release();
  ASSERT_EQ(rc, 0);
  auto present = [&] {
    return ui_test::Ask<bool>(link, [](corvane::CRobot& robot) {
      return robot.Roster().FindPresent("[Bert]") != nullptr;
    });
  };
  ASSERT_TRUE(ui_test::WaitFor(present));

  auto* names = Control<QTreeWidget>(&page, 1056);
  Control<QPushButton>(&page, 1070)->click();
  names->topLevelItem(0)->setText(0, "[bert]");
  ui_test::Apply(link, page);

  const std::string said = enginetest::Rx("[Bert] is being ejected due to Beta rule violation");
  EXPECT_TRUE(ui_test::WaitFor([&] {
    return lvtest::RegexSearch(world.Server().Log(), R"(in c\d+ W MSG_SAY\(48\) 102=")" + said);
  }));
  EXPECT_TRUE(ui_test::WaitFor([&] { return !present(); }));
  lv_thread_lock_aquire();
  lv_instance_set(bert);
  lv_destroy();
  lv_thread_lock_release();
  link.Shutdown();
}

}  // namespace
