// The Property page and its map: what the map paints, the warning of the
// world-wide query, the Refill button, and the names of a real world's
// objects as the bot's cache holds them.
#include <QCheckBox>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>

#include "pages_test_util.h"
#include "ui/map_widget.h"
#include "ui/objects_page.h"

namespace {

using corvane::MarkKind;
using ui_test::Control;

// The bounding box of the pixels of one colour; empty when there are none.
QRect PixelsOf(const QImage& image, QRgb colour) {
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

TEST(MapWidget, ASingleCellFillsTheControl) {
  CMapWidget map;
  map.resize(200, 160);
  map.SetMarks({{MarkKind::kRectangle, 0, 0, 1000, 1000, corvane::kMapCellColour, ""}});
  const QImage image = map.grab().toImage();
  const QRect grey = PixelsOf(image, qRgb(0xC0, 0xC0, 0xC0));
  ASSERT_FALSE(grey.isEmpty());
  EXPECT_LE(grey.left(), 1);
  EXPECT_LE(grey.top(), 1);
  EXPECT_GE(grey.right(), image.width() - 2);
  EXPECT_GE(grey.bottom(), image.height() - 2);
  // An outline: the middle is background.
  EXPECT_EQ(image.pixel(100, 80) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(map.Description(), "Map Center: 0.500N 0.500W    Map Range: 10m x 10m");
}

TEST(MapWidget, LargerXIsDrawnLeftAndLargerZUp) {
  CMapWidget map;
  map.resize(200, 200);
  map.SetMarks({{MarkKind::kRectangle, 0, 0, 8000, 8000, corvane::kMapSectorColour, ""},
                {MarkKind::kDot, 7000, 7000, 7000, 7000, corvane::kMapObjectColour, ""},
                {MarkKind::kIcon, 1000, 1000, 1000, 1000, corvane::kMapHighlightColour, ""}});
  const QImage image = map.grab().toImage();
  const QRect green = PixelsOf(image, qRgb(0, 0xFF, 0));
  const QRect red = PixelsOf(image, qRgb(0xFF, 0, 0));
  ASSERT_FALSE(green.isEmpty());
  ASSERT_FALSE(red.isEmpty());
  // The object far west and north sits top left; the selected one, near
  // the origin, bottom right.
  EXPECT_LT(green.center().x(), 100);
  EXPECT_LT(green.center().y(), 100);
  EXPECT_GT(red.center().x(), 100);
  EXPECT_GT(red.center().y(), 100);
}

TEST(MapWidget, AnEmptyMapKeepsThePreviousDescription) {
  CMapWidget map;
  map.resize(120, 120);
  EXPECT_EQ(map.Description(), "");
  map.SetMarks({{MarkKind::kRectangle, -8000, -8000, 0, 0, corvane::kMapSectorColour, ""}});
  const QString before = map.Description();
  EXPECT_EQ(before, "Map Center: 4.000S 4.000E    Map Range: 80m x 80m");
  map.SetMarks({});
  EXPECT_EQ(map.Description(), before);
  const QImage image = map.grab().toImage();
  EXPECT_TRUE(PixelsOf(image, qRgb(0x80, 0x80, 0x80)).isEmpty());
}

class ObjectsPageTest : public ui_test::LinkFixture {
 protected:
  void Open(const std::string& ini = {}) {
    MakeLink(ini);
    page = std::make_unique<CObjectsPage>(*link);
    page->Load(link->Robot().Ini());
  }
  void TearDown() override {
    page.reset();
    LinkFixture::TearDown();
  }
  std::unique_ptr<CObjectsPage> page;
};

// Checking the world-wide query warns in a window that leaves the page
// usable; clearing it says nothing.
TEST_F(ObjectsPageTest, WorldWideQueryWarnsWithoutBlocking) {
  Open();
  auto* global = Control<QCheckBox>(page.get(), 1168);
  ASSERT_FALSE(global->isChecked());
  global->click();
  QMessageBox* box = page->findChild<QMessageBox*>();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->isVisible());
  EXPECT_FALSE(box->isModal());
  EXPECT_EQ(box->icon(), QMessageBox::Warning);
  EXPECT_EQ(box->text(),
            "Caution: Enabling this option may lead to a very significant query time in large "
            "worlds or on slow internet connections.");
  box->close();
  ASSERT_TRUE(ui_test::WaitFor([&] { return page->findChild<QMessageBox*>() == nullptr; }));
  global->click();
  EXPECT_EQ(page->findChild<QMessageBox*>(), nullptr);
  EXPECT_TRUE(page->Changed());
}

// "Refill Cache" needs the cache on and the bot running.
TEST_F(ObjectsPageTest, RefillOnlyWhileActiveAndRunning) {
  Open();
  auto* active = Control<QCheckBox>(page.get(), 1164);
  auto* refill = Control<QPushButton>(page.get(), 1157);
  EXPECT_EQ(Control<QLabel>(page.get(), 1166)->text(), "None");
  struct Case {
    bool active, running, enabled;
  };
  for (const Case& c : {Case{true, false, false}, Case{true, true, true}, Case{false, true, false},
                        Case{false, false, false}}) {
    SCOPED_TRACE(testing::Message() << c.active << c.running);
    if (active->isChecked() != c.active) active->click();
    emit link->runningStateChanged(c.running);
    EXPECT_EQ(refill->isEnabled(), c.enabled);
  }
}

TEST_F(ObjectsPageTest, ApplyStoresBothSettings) {
  Open("[objects]\nactive=1\nqueryglobally=0\n");
  Control<QCheckBox>(page.get(), 1164)->setChecked(false);
  Control<QCheckBox>(page.get(), 1168)->setChecked(true);
  ui_test::Apply(*link, *page);
  EXPECT_EQ(link->Robot().Ini().objectsActive.Get(), 0);
  EXPECT_EQ(link->Robot().Ini().queryGlobally.Get(), 1);
}

// A world with named objects: the page lists each name once with its
// count, a click selects the name's objects (red on the map, their places
// in the location line), and switching the cache off empties the list.
TEST(ObjectsPageWorld, NamesOfTheCacheAndTheirSelection) {
  ui_test::WorldLink world("build_right = *\n");
  ASSERT_TRUE(world.Boot());
  CEngineLink& link = world.Link();
  CObjectsPage page(link);
  page.Load(link.Robot().Ini());
  page.resize(800, 600);
  page.show();

  // The world's objects, built before the bot comes (nothing else pumps).
  lv_handle builder = nullptr;
  ASSERT_EQ(lvtest::CreateAndLogin(world.Server().port(), 2, "alice-pw", "Builder", &builder), 0);
  ASSERT_EQ(lv_enter("Beta"), 0);
  ui_test::BuildObject(-1500, -2500, "door.rwx", "create name door");
  ui_test::BuildObject(2500, 3500, "door.rwx", "create name Door, solid off");
  ui_test::BuildObject(-700, 1200, "lamp.rwx", "create name lamp");
  ui_test::BuildObject(300, 300, "rock.rwx", "");
  lv_instance_set(builder);
  lv_destroy();

  ASSERT_TRUE(world.StartBot());
  EXPECT_TRUE(Control<QPushButton>(&page, 1157)->isEnabled());

  auto* names = Control<QTreeWidget>(&page, 1161);
  ASSERT_TRUE(ui_test::WaitFor([&] { return names->topLevelItemCount() == 2; }));
  EXPECT_TRUE(ui_test::WaitFor(
      [&] { return Control<QLabel>(&page, 1166)->text().startsWith("Query complete."); }));
  EXPECT_EQ(ui_test::Rows(names), (QStringList{"door", "lamp"}));
  EXPECT_EQ(ui_test::Rows(names, 1), (QStringList{"(2x)", ""}));
  EXPECT_TRUE(Control<QLabel>(&page, 1165)->text().startsWith("Map Center: "));
  EXPECT_EQ(Control<QLabel>(&page, 1165)->text(), page.Map()->Description());

  page.SelectName("door");
  auto* where = Control<QLineEdit>(&page, 1221);
  ASSERT_TRUE(ui_test::WaitFor([&] { return where->text().count(',') == 1; })) << where->text().toStdString();
  EXPECT_TRUE(where->text().startsWith("Location: "));
  EXPECT_TRUE(where->text().contains("2.500S 1.500E")) << where->text().toStdString();
  EXPECT_TRUE(where->text().contains("3.500N 2.500W")) << where->text().toStdString();
  const QImage image = page.Map()->grab().toImage();
  EXPECT_FALSE(PixelsOf(image, qRgb(0xFF, 0, 0)).isEmpty());
  EXPECT_FALSE(PixelsOf(image, qRgb(0, 0xFF, 0)).isEmpty());

  // Switching the cache off empties it and the list.
  Control<QCheckBox>(&page, 1164)->click();
  ui_test::Apply(link, page);
  EXPECT_TRUE(ui_test::WaitFor([&] { return names->topLevelItemCount() == 0; }));
  link.Shutdown();
}

}  // namespace
