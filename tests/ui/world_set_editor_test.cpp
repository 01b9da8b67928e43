/*
 * Tests the five-tab world-set editor, built around one entry, whose Result() is read back after
 * controls on its pages are changed. One test loads a fully filled entry and compares every field
 * of Result() with the input, and others check the General page's time, its enabling check boxes
 * and its two-decimal numbers, and how the Water page's opacity edit and slider follow each other.
 * With the link thread running, a pick made before any world is entered must report that settings
 * are unavailable and leave the entry alone. The colour chooser must write its custom colours to
 * Corvane.ini in decimal and keep them through a later save of every setting.
 */
#include <QColorDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QTabWidget>
#include <sstream>

#include "pages_test_util.h"
#include "ui/colour_swatch.h"
#include "ui/world_set_editor.h"
#include "ui/world_set_pages.h"

namespace {

using ui_test::Control;
using ui_test::LinkFixture;

// Every set* flag is on and each value differs from its default, so a field dropped or misread on
// the way through the editor shows up in the comparison.
CWorldSetMember FullEntry() {
  CWorldSetMember e;
  e.name = "dusk";
  // Time is kept in minutes: 18 * 60 + 30 = 1110, which the rows show as 18:30.
  e.time = 18 * 60 + 30;
  // Comma operators chain each flag with its value as a single statement.
  e.setBackdrop = 1, e.backdrop = "sunset";
  e.setFogColor = 1, e.fogColor = 0x102030;
  e.setWelcome = 1, e.welcome = "Good evening";
  e.setGround = 1, e.ground = "grass.rwx";
  e.setSkybox = 1, e.skybox = "stars";
  e.setAmbient = 1, e.ambientColor = 0x404040;
  e.setDirected = 1, e.directedColor = 0xffeedd;
  e.setLightDir = 1, e.lightX = -0.5f, e.lightY = 0.25f, e.lightZ = 1.75f;
  e.setFog = 1, e.fogEnabled = 1, e.fogMin = 10, e.fogMax = 500;
  e.setSkyColors = 1, e.skyNorth = 1, e.skySouth = 2, e.skyEast = 3, e.skyWest = 4, e.skyTop = 5,
  e.skyBottom = 6;
  e.setClouds = 1;
  for (int i = 0; i < 3; ++i) {
    // Each cloud gets values derived from its index (cloud0/mask0, 1.5, 100 up to cloud2/mask2,
    // 3.5, 102), so swapped cloud slots do not compare equal.
    e.clouds[i] = {"cloud" + std::to_string(i), "mask" + std::to_string(i), 1.5f + i, 0.25f, -0.5f,
                   100 + i};
  }
  e.setWater = 1, e.waterEnabled = 1, e.waterTexture = "top", e.waterMask = "topmask";
  e.waterBottomTexture = "bottom", e.waterBottomMask = "bottommask", e.waterOpacity = 200;
  e.waterColor = 0x00ff00, e.waterLevel = -2.5f, e.waterWaveMove = 1.25f;
  e.waterSurfaceMove = 0.75f, e.waterSpeed = 3.5f, e.underwaterVisibility = 40;
  e.setLighting = 1, e.lightTexture = "sun", e.lightMask = "sunmask", e.lightSourceSize = 12;
  e.lightInFront = 1, e.lightGlow = 1, e.terrainAmbient = 0.5f, e.terrainDiffuse = 0.75f;
  return e;
}

// Every field shown by the five pages comes back unchanged, and OK's entry
// keeps what the pages do not show.
TEST_F(LinkFixture, EditorKeepsEveryFieldOfAnEntry) {
  MakeLink();
  CWorldSetMember in = FullEntry();
  CWorldSettingsPages editor(*link, in);
  ASSERT_EQ(editor.Tabs()->count(), 5);
  EXPECT_EQ(editor.Tabs()->tabText(0), "Edit General Attributes");
  EXPECT_EQ(editor.Tabs()->tabText(4), "Edit Lighting Attributes");
  // Result() is taken without touching any control, so any difference can only come from loading
  // the entry into the pages and reading it back.
  CWorldSetMember out = editor.Result();
  std::vector<std::string> inFields, outFields;
  // VisitWorldSetFields hands the generic lambda each field's key and value; both sides are
  // formatted identically as key=value, so a failing comparison names the field that changed.
  VisitWorldSetFields(in, [&](const char* key, const auto& v) {
    std::ostringstream s;
    s << key << "=" << v;
    inFields.push_back(s.str());
  });
  VisitWorldSetFields(out, [&](const char* key, const auto& v) {
    std::ostringstream s;
    s << key << "=" << v;
    outFields.push_back(s.str());
  });
  EXPECT_EQ(inFields, outFields);
}

TEST_F(LinkFixture, GeneralPageTimeFlagsAndNumbers) {
  MakeLink();
  CWorldSettingsPages editor(*link, CWorldSetMember{});
  QWidget* general = editor.Page(0);
  auto* hour = Control<QLineEdit>(general, 1207);
  auto* minute = Control<QLineEdit>(general, 1208);
  ASSERT_TRUE(hour && minute);
  hour->setText("25");
  minute->setText("90");
  // The time is hour * 60 + minute with no range check: 25 and 90 give 1590.
  EXPECT_EQ(editor.Result().time, 25 * 60 + 90);

  // Each "Change ..." box enables the values it covers.
  struct Case {
    int flag;
    std::vector<int> controls;
  };
  // Each pair is a check box and the controls it enables; on an empty entry every listed control
  // starts disabled.
  const std::vector<Case> cases = {{1080, {1075}},       {1082, {1079}},       {1084, {1210}},
                                   {1085, {1212}},       {1213, {1093, 1215, 1095}},
                                   {1097, {1177, 1098, 1099}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    auto* flag = Control<QCheckBox>(general, c.flag);
    ASSERT_TRUE(flag);
    for (int id : c.controls) EXPECT_FALSE(Control<QWidget>(general, id)->isEnabled()) << id;
    flag->setChecked(true);
    // The control id is streamed into the failure message, and SCOPED_TRACE adds the flag it
    // belongs to.
    for (int id : c.controls) EXPECT_TRUE(Control<QWidget>(general, id)->isEnabled()) << id;
  }

  // Numbers are shown with two decimals and read back as typed.
  auto* x = Control<QLineEdit>(general, 1093);
  EXPECT_EQ(x->text(), "0.00");
  x->setText("-12.5");
  EXPECT_FLOAT_EQ(editor.Result().lightX, -12.5f);
}

// Typing moves the slider (to its end for 300) and keeps the text; moving
// the slider writes its position.
TEST_F(LinkFixture, OpacityEditAndSliderFollowEachOther) {
  MakeLink();
  CWorldSettingsPages editor(*link, CWorldSetMember{});
  QWidget* water = editor.Page(3);
  auto* edit = Control<QLineEdit>(water, 1264);
  auto* slider = Control<QSlider>(water, 1265);
  ASSERT_TRUE(edit && slider);
  edit->setText("300");
  // setText never emits textEdited, so the signal is emitted by hand to drive the edit-to-slider
  // link.
  emit edit->textEdited("300");
  // The slider stops at 255, yet the text and Result() keep 300, so the typed text, not the
  // slider, decides the value.
  EXPECT_EQ(slider->value(), 255);
  EXPECT_EQ(edit->text(), "300");
  EXPECT_EQ(editor.Result().waterOpacity, 300);
  slider->setValue(17);
  EXPECT_EQ(edit->text(), "17");
  EXPECT_EQ(editor.Result().waterOpacity, 17);
}

TEST_F(LinkFixture, PickBeforeAnyWorldSaysSettingsAreNotAvailable) {
  MakeLink();
  // The link thread must run for the pick to get an answer; no world has been entered yet, so that
  // answer is the "not available" message.
  link->StartThread();
  CWorldSetMember entry = FullEntry();
  CWorldSettingsPages editor(*link, entry);
  editor.PickFor(editor.Page(0));
  QMessageBox* box = nullptr;
  ASSERT_TRUE(ui_test::WaitFor([&] {
    box = editor.findChild<QMessageBox*>();
    return box != nullptr;
  }));
  EXPECT_EQ(box->text(), "Current settings are not available.");
  // A failed pick must leave the loaded entry as it was, shown here by its welcome and time.
  EXPECT_EQ(editor.Result().welcome, entry.welcome);
  EXPECT_EQ(editor.Result().time, entry.time);
}

// The chooser's custom colours go to "Custom Colors" in decimal and stay
// there when the engine next saves every setting.
TEST_F(LinkFixture, CustomColorsSurviveTheBulkSave) {
  MakeLink();
  link->StartThread();
  QWidget parent;
  std::int32_t chosen = -1;
  // Choose opens a QColorDialog under parent and passes the picked colour to the callback as one
  // integer.
  CColorChooser::Choose(&parent, *link, 0x0000ff, [&](std::int32_t c) { chosen = c; });
  auto* dialog = parent.findChild<QColorDialog*>();
  ASSERT_TRUE(dialog);
  // Custom slot 2 set to (1, 2, 3) is expected in the file as 1 | 2 << 8 | 3 << 16 = 197121, that
  // is "2=197121".
  QColorDialog::setCustomColor(2, QColor(1, 2, 3));
  dialog->setCurrentColor(QColor(0x11, 0x22, 0x33));
  dialog->accept();
  EXPECT_EQ(chosen, 0x332211);  // red in the lowest byte
  const std::string key = "2=" + std::to_string(1 | 2 << 8 | 3 << 16);
  // The file is written asynchronously, so its contents are polled until the key appears.
  ASSERT_TRUE(ui_test::WaitFor(
      [&] { return ui_test::ReadFile(dir.File("Corvane.ini")).find(key) != std::string::npos; }));
  // Changing the arrival message and calling AddChange leads the engine to save again; waiting for
  // that text proves a later save has happened before the custom colours are checked.
  link->Post([](corvane::CRobot& robot) {
    robot.Ini().arrivalMsg.Set("after the colours");
    robot.Ini().AddChange();
  });
  ASSERT_TRUE(ui_test::WaitFor([&] {
    return ui_test::ReadFile(dir.File("Corvane.ini")).find("after the colours") != std::string::npos;
  }));
  std::string file = ui_test::ReadFile(dir.File("Corvane.ini"));
  EXPECT_NE(file.find("[Custom Colors]"), std::string::npos);
  EXPECT_NE(file.find(key), std::string::npos);
}

}  // namespace
