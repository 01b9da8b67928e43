// The World page: the schedule's list as the page shows it, and its two
// settings.
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

#include "pages_test_util.h"
#include "ui/world_page.h"

namespace {

using ui_test::Control;
using ui_test::LinkFixture;

// Three entries, stored out of order: 18:00 with a welcome only, 06:00 with
// everything of the first page, 12:00 with nothing.
constexpr const char* kSchedule =
    "[worldsettingslist]\nn=3\n"
    "tm0=1080\nsm0=1\nmsg0=Good evening\nnm0=evening\n"
    "tm1=360\nnm1=morning\nsp1=1\npd1=sky.jpg\nsg1=1\ngr1=grass\nss1=1\nsk1=clouds\n"
    "sc1=1\ncol1=16711935\nsa1=1\nac1=255\nsd1=1\ndc1=65280\nsl1=1\ndx1=1.5\ndy1=-2\ndz1=0.25\n"
    "sf1=1\nfg1=1\nfmn1=10\nfmx1=200\nsm1=1\nmsg1=Morning\n"
    "tm2=720\nnm2=noon\n";

// Each test builds the page over a link whose settings hold kSchedule followed by the test's own
// lines under [worldsettings]; list is the schedule's tree, found by its help number 1069.
class WorldPageTest : public LinkFixture {
 protected:
  void Open(const std::string& settings) {
    MakeLink(std::string(kSchedule) + "[worldsettings]\n" + settings);
    page = std::make_unique<CWorldPage>(*link);
    page->Load(link->Robot().Ini());
    list = Control<QTreeWidget>(page.get(), 1069);
    ASSERT_TRUE(list);
  }
  void TearDown() override {
    // The page is destroyed before the fixture's TearDown drops the link it was built over.
    page.reset();
    LinkFixture::TearDown();
  }
  // All column texts of one top-level row; row must be below topLevelItemCount().
  QStringList Row(int row) {
    QStringList texts;
    for (int c = 0; c < list->columnCount(); ++c) texts << list->topLevelItem(row)->text(c);
    return texts;
  }
  std::unique_ptr<CWorldPage> page;
  QTreeWidget* list = nullptr;
};

TEST_F(WorldPageTest, ScheduleIsListedByTimeWithItsColumns) {
  Open("timebase=1\nactive=1\n");
  QStringList captions;
  for (int c = 0; c < list->columnCount(); ++c) captions << list->headerItem()->text(c);
  EXPECT_EQ(captions, (QStringList{"Name", "Picture", "Ground", "Skybox", "Color",
                                   "Welcome Message", "Fog", "Ambient Color", "Directed color",
                                   "Light Direction", "Time"}));
  // Times are minutes since midnight, so evening (1080), morning (360) and noon (720) sort to
  // morning, noon, evening.
  ASSERT_EQ(list->topLevelItemCount(), 3);
  // Colours show the low byte as red: 16711935 is 0xFF00FF, giving RGB(255, 0, 255); 255 gives
  // RGB(255, 0, 0); 65280 gives RGB(0, 255, 0).
  EXPECT_EQ(Row(0), (QStringList{"morning", "sky.jpg", "grass", "clouds", "RGB(255, 0, 255)",
                                 "Morning", "on, 10, 200", "RGB(255, 0, 0)", "RGB(0, 255, 0)",
                                 "1.50, -2.00, 0.25", "06:00"}));
  const QString u = "(unchanged)";
  // An entry with no flag set shows "(unchanged)" in every settings column.
  EXPECT_EQ(Row(1), (QStringList{"noon", u, u, u, u, u, u, u, u, u, "12:00"}));
  EXPECT_EQ(Row(2), (QStringList{"evening", u, u, u, u, "Good evening", u, u, u, u, "18:00"}));
}

// Counted from the bot's start, the last entry only marks the end of the
// day; with "VRT", or with the schedule off, it is listed normally.
TEST_F(WorldPageTest, BotStartupTurnsTheLastRowIntoTheRestart) {
  Open("timebase=1\nactive=1\n");
  auto* startup = Control<QRadioButton>(page.get(), 1062);
  auto* vrt = Control<QRadioButton>(page.get(), 1206);
  auto* active = Control<QCheckBox>(page.get(), 1090);
  // timebase=1 loads as the "VRT" choice, under which the last row keeps its name.
  ASSERT_TRUE(vrt->isChecked());
  EXPECT_EQ(list->topLevelItem(2)->text(0), "evening");

  startup->click();
  const QString r = "(restart)";
  // Under the bot-start base only the last row changes: "(restart)" everywhere except an empty
  // Light Direction and its time.
  EXPECT_EQ(Row(2), (QStringList{r, r, r, r, r, r, r, r, r, "", "18:00"}));
  EXPECT_EQ(list->topLevelItem(1)->text(0), "noon");
  EXPECT_TRUE(page->Changed());

  active->click();
  EXPECT_FALSE(Control<QGroupBox>(page.get(), 1212)->isEnabled());
  EXPECT_EQ(list->topLevelItem(2)->text(0), "evening");

  ui_test::Apply(*link, *page);
  // The startup choice stores as timebase 0, and the cleared checkbox stores as active 0.
  EXPECT_EQ(link->Robot().Ini().timeBase.Get(), 0);
  EXPECT_EQ(link->Robot().Ini().worldSetActive.Get(), 0);
}

}  // namespace
