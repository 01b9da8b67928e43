// Corvane.ini edited outside while the window is open: Apply and closing
// ask first, and each answer keeps what it promises.
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>

#include "engine/robot.h"
#include "ui/login_page.h"
#include "window_fixture.h"

namespace {

using ui_test::WaitFor;
using ui_test::WindowFixture;

// The starting settings file: a comment line, a login section, a blank line and an announcement
// section. The outside edit in kEdited changes only arrivalmsg, so each test can tell whether that
// edit survived.
const char kFile[] =
    "; kept by hand\n[login]\nname=Corvane\n\n[announcement]\narrivalmsg=Hello there %a\n";
// Identical to kFile except for the greeting. The expected texts below are built from it, so the
// comment line and the blank line must come through a merge unchanged.
const char kEdited[] =
    "; kept by hand\n[login]\nname=Corvane\n\n[announcement]\narrivalmsg=Welcome back %a\n";

class OutsideChange : public WindowFixture {
 protected:
  // Writes the new text to a side file in the same folder, then renames it over Corvane.ini. The
  // settings file is replaced in one step, so the window never reads a half-written file.
  void EditOutside(const std::string& text) {
    const std::string temp = dir.File("Corvane.ini.edit");
    ui_test::WriteFile(temp, text);
    std::filesystem::rename(temp, dir.File("Corvane.ini"));
  }
  // Finds the outside-change box's button by its exact text. It returns null when no box is open,
  // when no button has that text, or when qobject_cast finds that the button is not a QPushButton.
  // The tests assert non-null first, so a missing answer fails the test instead of crashing it.
  QPushButton* Answer(const QString& text) {
    QMessageBox* box = window->OutsideChangeBox();
    if (!box) return nullptr;
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == text) return qobject_cast<QPushButton*>(b);
    }
    return nullptr;
  }
  // Reads the engine's own settings through Ask rather than the page, so it shows what was really
  // applied.
  std::string EngineName() {
    return Ask<std::string>([](corvane::CRobot& r) { return r.Ini().name.Get(); });
  }
  std::string EngineGreeting() {
    return Ask<std::string>([](corvane::CRobot& r) { return r.Ini().arrivalMsg.Get(); });
  }
};

// Without an outside edit, Apply stores the typed name at once and no box is shown.
TEST_F(OutsideChange, ApplyWithoutAnOutsideChangeAsksNothing) {
  Open(kFile);
  ui_test::TypeInto(window->Page<CLoginPage>()->NameEdit(), "Warden");
  window->ApplyButton()->click();
  EXPECT_EQ(window->OutsideChangeBox(), nullptr);
  EXPECT_EQ(EngineName(), "Warden");
}

TEST_F(OutsideChange, SaveMineTooMergesByKey) {
  Open(kFile);
  ui_test::TypeInto(window->Page<CLoginPage>()->NameEdit(), "Warden");
  EditOutside(kEdited);
  window->ApplyButton()->click();
  ASSERT_NE(window->OutsideChangeBox(), nullptr);
  // While the box is open the engine still holds the old name.
  EXPECT_EQ(EngineName(), "Corvane");  // nothing applied before the answer
  ASSERT_NE(Answer("Save mine too"), nullptr);
  Answer("Save mine too")->click();
  EXPECT_EQ(EngineName(), "Warden");
  // The file is written later than the click, so the test waits; on failure it prints the file as
  // it is.
  ASSERT_TRUE(WaitFor([&] { return IniText().find("name=Warden") != std::string::npos; }))
      << IniText();
  // Expected text: kEdited with "name=Corvane" (12 characters) replaced by "name=Warden". Only the
  // name key changes; the outside greeting, the comment line and the blank line all stay.
  EXPECT_EQ(IniText(), std::string(kEdited).replace(std::string(kEdited).find("name=Corvane"), 12,
                                                      "name=Warden"));
}

// "Load the file" throws away the typed name, disables Apply and leaves the file exactly as edited
// outside.
TEST_F(OutsideChange, LoadTheFileDropsThePagesChangesAndTakesTheEdit) {
  Open(kFile);
  auto* login = window->Page<CLoginPage>();
  ui_test::TypeInto(login->NameEdit(), "Warden");
  EditOutside(kEdited);
  window->ApplyButton()->click();
  ASSERT_NE(Answer("Load the file"), nullptr);
  Answer("Load the file")->click();
  EXPECT_TRUE(WaitFor([&] { return login->NameEdit()->text() == "Corvane"; }));
  EXPECT_FALSE(window->ApplyButton()->isEnabled());
  EXPECT_EQ(EngineGreeting(), "Welcome back %a");
  EXPECT_EQ(EngineName(), "Corvane");
  EXPECT_EQ(IniText(), kEdited);
}

// Closing with pending changes after an outside edit shows the box first, and the window is not
// yet closing while the box is open. Only the answer lets it close, and the file stays as edited.
TEST_F(OutsideChange, ClosingAsksAndLoadTheFileLeavesTheFileAsItIs) {
  Open(kFile);
  ui_test::TypeInto(window->Page<CLoginPage>()->NameEdit(), "Warden");
  EditOutside(kEdited);
  window->close();
  ASSERT_NE(Answer("Load the file"), nullptr);
  EXPECT_FALSE(window->Closing());
  Answer("Load the file")->click();
  ASSERT_TRUE(WaitFor([&] { return window->Closed(); }));
  EXPECT_EQ(IniText(), kEdited);
}

// With nothing typed, Reload fills the page and the engine from the file and asks nothing. The
// file is not rewritten with the sections it lost.
TEST_F(OutsideChange, TheReloadButtonFillsThePagesFromTheFile) {
  Open(kFile);
  auto* login = window->Page<CLoginPage>();
  EditOutside("[login]\nname=Keeper\n");
  login->ReloadButton()->click();
  EXPECT_TRUE(WaitFor([&] { return login->NameEdit()->text() == "Keeper"; }));
  EXPECT_EQ(EngineName(), "Keeper");
  EXPECT_EQ(IniText(), "[login]\nname=Keeper\n");
}

}  // namespace
