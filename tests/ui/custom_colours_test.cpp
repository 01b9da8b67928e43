// The colour chooser of a window starts from the custom colours the
// settings file holds, so using it keeps them.
#include <QColorDialog>

#include "engine/robot.h"
#include "ui/colour_swatch.h"
#include "ui/main_window.h"
#include "window_fixture.h"

namespace {

using ui_test::WindowFixture;

TEST_F(WindowFixture, TheChooserKeepsTheStoredCustomColours) {
  Open("[Custom Colors]\r\n5=255\r\n");
  CColorChooser::Choose(window.get(), *link, 0, {});
  auto* dialog = window->findChild<QColorDialog*>();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(RgbIntFromColor(QColorDialog::customColor(5)), 255);
  dialog->reject();
  // Something the engine saves after the chooser's write.
  link->Post([](corvane::CRobot& robot) {
    robot.Ini().arrivalMsg.Set("after the chooser");
    robot.Ini().AddChange();
  });
  ASSERT_TRUE(ui_test::WaitFor([&] { return IniText().find("after the chooser") != std::string::npos; }));
  EXPECT_NE(IniText().find("5=255"), std::string::npos) << IniText();
}

}  // namespace
