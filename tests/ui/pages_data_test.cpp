// The Data page: its buttons act on the engine's remembered data at once
// and the list shows what the engine holds.
#include <QPushButton>
#include <QRadioButton>

#include "pages_test_util.h"
#include "ui/data_edit_dialog.h"
#include "ui/data_page.h"

namespace {

using ui_test::Control;

struct Datum {
  std::string value;
  int permanent = -1;  // -1: no such entry
  bool operator==(const Datum&) const = default;
};

class DataPageTest : public ui_test::LinkFixture {
 protected:
  void SetUp() override {
    MakeLink("[CustomData]\nn=2\nn0=colour\nv0=blue\nn1=size\nv1=12\n");
    page = std::make_unique<CDataPage>(*link);
    page->Load(link->Robot().Ini());
    list = Control<QTreeWidget>(page.get(), 1192);
    ASSERT_TRUE(list);
    link->StartThread();
  }
  void TearDown() override {
    page.reset();
    LinkFixture::TearDown();
  }
  Datum Engine(const std::string& name) {
    return ui_test::Ask<Datum>(*link, [name](corvane::CRobot& robot) {
      const CDataEntry* e = robot.Ini().rememberedData.Find(name);
      return e ? Datum{e->value, e->permanent} : Datum{};
    });
  }
  // The settings file's remembered data, once the tick has saved it.
  std::string SavedData() {
    const std::string file = ui_test::ReadFile(dir.File("Corvane.ini"));
    const std::size_t at = file.find("[CustomData]");
    if (at == std::string::npos) return {};
    const std::size_t end = file.find("\n[", at);
    return file.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  bool Saved(const std::string& wanted) {
    return ui_test::WaitFor([&] { return SavedData().find(wanted) != std::string::npos; });
  }
  bool Shows(const QStringList& names) {
    return ui_test::WaitFor([&] { return ui_test::Rows(list) == names; });
  }
  void SelectRow(int row) {
    list->clearSelection();
    list->setCurrentItem(list->topLevelItem(row));
  }
  // Fills the open dialog and presses OK.
  void Fill(const QString& name, const QString& value, bool permanent) {
    CDataEditDlg* dialog = page->EditDialog();
    ASSERT_TRUE(dialog);
    Control<QLineEdit>(dialog, 1183)->setText(name);
    Control<QLineEdit>(dialog, 1184)->setText(value);
    Control<QRadioButton>(dialog, permanent ? 1222 : 1194)->setChecked(true);
    dialog->accept();
  }

  std::unique_ptr<CDataPage> page;
  QTreeWidget* list = nullptr;
};

TEST_F(DataPageTest, ListShowsTheRememberedData) {
  EXPECT_EQ(list->headerItem()->text(0), "Name");
  EXPECT_EQ(list->headerItem()->text(1), "Value");
  EXPECT_EQ(ui_test::Rows(list), (QStringList{"colour", "size"}));
  EXPECT_EQ(ui_test::Rows(list, 1), (QStringList{"blue", "12"}));
  EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());
}

TEST_F(DataPageTest, AddSetsTheDataInTheEngine) {
  Control<QPushButton>(page.get(), 1193)->click();
  ASSERT_TRUE(page->EditDialog());
  EXPECT_TRUE(Control<QLineEdit>(page->EditDialog(), 1183)->text().isEmpty());
  EXPECT_TRUE(Control<QRadioButton>(page->EditDialog(), 1194)->isChecked());
  Fill("score", "42", false);
  EXPECT_TRUE(Shows({"colour", "size", "score"}));
  EXPECT_EQ(Engine("score"), (Datum{"42", 0}));
}

// Renaming an entry in the dialog makes a further entry and keeps the old.
TEST_F(DataPageTest, EditUnderANewNameKeepsBothEntries) {
  SelectRow(0);
  Control<QPushButton>(page.get(), 1194)->click();
  ASSERT_TRUE(page->EditDialog());
  EXPECT_EQ(Control<QLineEdit>(page->EditDialog(), 1183)->text(), "colour");
  EXPECT_EQ(Control<QLineEdit>(page->EditDialog(), 1184)->text(), "blue");
  EXPECT_TRUE(Control<QRadioButton>(page->EditDialog(), 1222)->isChecked());
  Fill("color", "red", true);
  EXPECT_TRUE(Shows({"colour", "size", "color"}));
  EXPECT_EQ(Engine("colour"), (Datum{"blue", 1}));
  EXPECT_EQ(Engine("color"), (Datum{"red", 1}));

  // The same name (in any case) replaces the value and the permanence.
  SelectRow(1);
  Control<QPushButton>(page.get(), 1194)->click();
  Fill("SIZE", "13", false);
  EXPECT_TRUE(ui_test::WaitFor([&] { return ui_test::Rows(list, 1).contains("13"); }));
  EXPECT_EQ(ui_test::Rows(list), (QStringList{"colour", "size", "color"}));
  EXPECT_EQ(Engine("size"), (Datum{"13", 0}));

  // The change counter was set: the tick saves, and the file keeps the
  // permanent entries only.
  EXPECT_TRUE(Saved("n1=color"));
  EXPECT_NE(SavedData().find("v1=red"), std::string::npos);
  EXPECT_EQ(SavedData().find("size"), std::string::npos);
}

TEST_F(DataPageTest, DeleteRemovesEverySelectedEntry) {
  list->topLevelItem(0)->setSelected(true);
  list->topLevelItem(1)->setSelected(true);
  Control<QPushButton>(page.get(), 1195)->click();
  EXPECT_TRUE(Shows({}));
  EXPECT_EQ(Engine("colour").permanent, -1);
  EXPECT_EQ(Engine("size").permanent, -1);
  EXPECT_TRUE(Saved("n=0"));
}

TEST_F(DataPageTest, CancelledDialogChangesNothing) {
  Control<QPushButton>(page.get(), 1193)->click();
  ASSERT_TRUE(page->EditDialog());
  Control<QLineEdit>(page->EditDialog(), 1183)->setText("never");
  page->EditDialog()->reject();
  ASSERT_TRUE(ui_test::WaitFor([&] { return page->EditDialog() == nullptr; }));
  EXPECT_EQ(Engine("never").permanent, -1);
}

// Data the engine remembers by itself shows up when it reports the change.
TEST_F(DataPageTest, EngineReportedChangesRefreshTheList) {
  link->Post([](corvane::CRobot& robot) {
    robot.Ini().rememberedData.Set("visits", "3", 0);
    robot.Host().DataChanged();
  });
  EXPECT_TRUE(Shows({"colour", "size", "visits"}));
}

}  // namespace
