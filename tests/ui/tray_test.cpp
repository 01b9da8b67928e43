#include <QMenu>
#include <QSystemTrayIcon>

#include "ui/main_window.h"
#include "ui/tray_icon.h"
#include "window_fixture.h"

namespace {

using ui_test::WindowFixture;

TEST(SystemTray, MenuTooltipAndDoubleClick) {
  auto tray = CSystemTray::Make("Keeper");
  ASSERT_TRUE(tray);
  EXPECT_EQ(tray->ToolTip(), "Corvane [Keeper]");
  QStringList items;
  for (QAction* a : tray->Menu()->actions()) items << a->text();
  EXPECT_EQ(items, (QStringList{"&Restore", "E&xit"}));
  EXPECT_TRUE(tray->RestoreAction()->font().bold());  // the default item

  int restores = 0, exits = 0;
  QObject::connect(tray.get(), &CSystemTray::restoreRequested, [&] { ++restores; });
  QObject::connect(tray.get(), &CSystemTray::exitRequested, [&] { ++exits; });
  auto* icon = tray->findChild<QSystemTrayIcon*>();
  ASSERT_TRUE(icon);
  emit icon->activated(QSystemTrayIcon::DoubleClick);
  emit icon->activated(QSystemTrayIcon::Trigger);  // a single click does nothing
  tray->ExitAction()->trigger();
  EXPECT_EQ(restores, 1);
  EXPECT_EQ(exits, 1);

  // A long name is cut at the tooltip's limit.
  EXPECT_EQ(CSystemTray::Tooltip(QString(300, 'x')).size(), CSystemTray::kTooltipLimit);
}

// Offscreen there is no tray: minimising leaves an ordinary minimised
// window, whatever "hidetotray" says, and restoring works as usual.
TEST_F(WindowFixture, WithoutATrayMinimisingKeepsAnOrdinaryWindow) {
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  Open("[login]\r\nhidetotray=1\r\n");
  window->showMinimized();
  ASSERT_TRUE(ui_test::WaitFor([&] { return window->isMinimized(); }, 2000));
  QCoreApplication::processEvents();
  EXPECT_EQ(window->Tray(), nullptr);
  EXPECT_TRUE(window->isVisible());
  window->RestoreFromTray();
  EXPECT_FALSE(window->isMinimized());
  EXPECT_TRUE(window->isVisible());
}

}  // namespace
