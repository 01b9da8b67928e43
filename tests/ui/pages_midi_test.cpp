// The Midi page: the list's texts and buttons, the entry dialog, the total
// playing time, and what applying it stores.
#include <QPushButton>
#include <QRadioButton>

#include "pages_test_util.h"
#include "ui/midi_edit_dialog.h"
#include "ui/midi_page.h"

namespace {

using ui_test::Control;
using ui_test::LinkFixture;

// A settings file whose midi list is kept in its own section.
std::string MidiIni(const std::vector<std::pair<std::string, int>>& entries, int interval = 300) {
  // Builds "[midi]\ntime=<interval>\n[midinames]\nn=<count>\n" followed by an it<i>/tm<i> pair for
  // each entry. For example, {{"a.mid",10}} with interval 300 gives
  // "[midi]\ntime=300\n[midinames]\nn=1\nit0=a.mid\ntm0=10\n".
  std::string ini = "[midi]\ntime=" + std::to_string(interval) + "\n[midinames]\nn=" +
                    std::to_string(entries.size()) + "\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ini += "it" + std::to_string(i) + "=" + entries[i].first + "\n";
    ini += "tm" + std::to_string(i) + "=" + std::to_string(entries[i].second) + "\n";
  }
  return ini;
}

// Collects the urls in list order. A null list gives an empty vector, so comparing it with an
// expected list fails rather than crashes.
std::vector<std::string> Urls(const CIniMidiList* list) {
  std::vector<std::string> urls;
  if (list) {
    for (const CMidiMember& m : list->List()) urls.push_back(m.url);
  }
  return urls;
}

// Open must run before page or list is used. It builds a link from the given settings text, loads
// a page from the engine's settings and finds the list control.
class MidiPageTest : public LinkFixture {
 protected:
  void Open(const std::string& ini) {
    MakeLink(ini);
    page = std::make_unique<CMidiPage>(*link);
    page->Load(link->Robot().Ini());
    list = Control<QTreeWidget>(page.get(), 1027);
    ASSERT_TRUE(list);
  }
  // The page was built on *link, so it is reset before the base teardown.
  void TearDown() override {
    page.reset();
    LinkFixture::TearDown();
  }
  void Click(int id) { Control<QPushButton>(page.get(), id)->click(); }
  // Needs at least one row, because *rows.begin() is read. NoUpdate makes the first row current
  // without replacing the selection just set by hand.
  void Select(std::initializer_list<int> rows) {
    list->clearSelection();
    for (int r : rows) list->topLevelItem(r)->setSelected(true);
    list->setCurrentItem(list->topLevelItem(*rows.begin()), 0, QItemSelectionModel::NoUpdate);
  }
  // The texts of the selected rows in column 0, in the order selectedItems gives them.
  QStringList SelectedRows() const {
    QStringList rows;
    for (QTreeWidgetItem* item : list->selectedItems()) rows << item->text(0);
    return rows;
  }

  std::unique_ptr<CMidiPage> page;
  QTreeWidget* list = nullptr;
};

// Each row shows the text after the last '/' or '\'. A url ending in a slash shows an empty row.
TEST_F(MidiPageTest, ListShowsWhatFollowsTheLastSlashOrBackslash) {
  Open(MidiIni({{"http://music.example/a/b/song.mid", 0},
                {"C:\\midi\\tune.mid", 0},
                {"plain.mid", 0},
                {"back\\slash/then.mid", 0},
                {"http://music.example/folder/", 0}}));
  EXPECT_EQ(list->headerItem()->text(0), "MIDI URL");
  EXPECT_EQ(ui_test::Rows(list), (QStringList{"song.mid", "tune.mid", "plain.mid", "then.mid", ""}));
}

// The total counts entries without a time of their own with the interval,
// and is written by its size.
TEST_F(MidiPageTest, TotalPlayingTimeByItsSize) {
  struct Case {
    std::vector<std::pair<std::string, int>> entries;
    int interval;
    const char* shown;
  };
  // Entries with time 0 count as the interval. The form changes above 60 and above 3600 seconds:
  // 60 shows "60", 61 shows "1:01", 3600 shows "60:00", 3601 shows "1:00:01". For example, {a 0, b
  // 1} at 3600 gives 3600+1 = "1:00:01", and hours do not roll into days (90000 gives "25:00:00").
  const Case cases[] = {
      {{}, 300, "0"},
      {{{"a.mid", 60}}, 300, "60"},
      {{{"a.mid", 30}, {"b.mid", 31}}, 300, "1:01"},
      {{{"a.mid", 0}}, 61, "1:01"},
      {{{"a.mid", 3600}}, 300, "60:00"},
      {{{"a.mid", 3601}}, 300, "1:00:01"},
      {{{"a.mid", 0}, {"b.mid", 1}}, 3600, "1:00:01"},
      {{{"a.mid", 90000}}, 300, "25:00:00"},
  };
  // Each case opens its own link, so the page and then the link are reset before the next Open.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Open(MidiIni(c.entries, c.interval));
    EXPECT_EQ(Control<QLabel>(page.get(), 1116)->text(), c.shown);
    page.reset();
    link.reset();
  }
}

TEST_F(MidiPageTest, MoveUpKeepsTheEntrySelected) {
  Open(MidiIni({{"one.mid", 0}, {"two.mid", 0}, {"three.mid", 0}}));
  Select({2});
  // Button 1012 moves the selected entry up one row, and the selection follows the moved entry.
  Click(1012);
  EXPECT_EQ(ui_test::Rows(list), (QStringList{"one.mid", "three.mid", "two.mid"}));
  EXPECT_EQ(SelectedRows(), QStringList{"three.mid"});
  Click(1012);
  EXPECT_EQ(ui_test::Rows(list), (QStringList{"three.mid", "one.mid", "two.mid"}));
  EXPECT_EQ(SelectedRows(), QStringList{"three.mid"});
  // The first entry stays where it is.
  Click(1012);
  EXPECT_EQ(ui_test::Rows(list), (QStringList{"three.mid", "one.mid", "two.mid"}));
  // The page's working list follows the row order, not just the display.
  EXPECT_EQ(Urls(page->MidiList()), (std::vector<std::string>{"three.mid", "one.mid", "two.mid"}));
}

TEST_F(MidiPageTest, DeleteRemovesEverySelectedEntry) {
  Open(MidiIni({{"one.mid", 0}, {"two.mid", 0}, {"three.mid", 0}, {"four.mid", 0}}));
  Select({0, 2, 3});
  // Button 1224 deletes rows 0, 2 and 3 in one go, and the page then reports a change.
  Click(1224);
  EXPECT_EQ(ui_test::Rows(list), QStringList{"two.mid"});
  EXPECT_EQ(Urls(page->MidiList()), std::vector<std::string>{"two.mid"});
  EXPECT_TRUE(page->Changed());
}

// Add and Edit go through the entry dialog; its seconds are there only
// with "Specify".
TEST_F(MidiPageTest, EntryDialogAddsAndEditsEntries) {
  Open(MidiIni({{"http://m.example/one.mid", 120}}, 60));
  // A 120-second entry at interval 60 totals 120 seconds, shown as "2:00".
  EXPECT_EQ(Control<QLabel>(page.get(), 1116)->text(), "2:00");

  // Button 1007 opens an empty entry dialog with "use default" chosen. The seconds field is
  // enabled only while "Specify" is checked.
  Click(1007);
  CMidiEditDlg* dialog = page->EntryDialog();
  ASSERT_TRUE(dialog);
  auto* url = Control<QLineEdit>(dialog, 1026);
  auto* useDefault = Control<QRadioButton>(dialog, 1049);
  auto* specify = Control<QRadioButton>(dialog, 1050);
  auto* seconds = Control<QLineEdit>(dialog, 1051);
  EXPECT_TRUE(url->text().isEmpty());
  EXPECT_TRUE(useDefault->isChecked());
  EXPECT_FALSE(seconds->isEnabled());
  specify->setChecked(true);
  EXPECT_TRUE(seconds->isEnabled());
  useDefault->setChecked(true);
  EXPECT_FALSE(seconds->isEnabled());
  url->setText("http://m.example/two.mid");
  dialog->accept();
  // The dialog is not gone as soon as accept returns, so the test waits for it.
  ASSERT_TRUE(ui_test::WaitFor([&] { return page->EntryDialog() == nullptr; }));
  EXPECT_EQ(ui_test::Rows(list), (QStringList{"one.mid", "two.mid"}));
  // An entry added with the default time is stored as 0, so the total becomes 120 + 60 = 180,
  // shown as "3:00".
  EXPECT_EQ(page->MidiList()->List().Tail()->time, 0);
  EXPECT_EQ(Control<QLabel>(page.get(), 1116)->text(), "3:00");

  Select({0});
  // Button 1008 edits the current row. An entry with its own time opens with "Specify" checked and
  // the time filled in.
  Click(1008);
  dialog = page->EntryDialog();
  ASSERT_TRUE(dialog);
  url = Control<QLineEdit>(dialog, 1026);
  specify = Control<QRadioButton>(dialog, 1050);
  seconds = Control<QLineEdit>(dialog, 1051);
  EXPECT_EQ(url->text(), "http://m.example/one.mid");
  EXPECT_TRUE(specify->isChecked());
  EXPECT_EQ(seconds->text(), "120");
  url->setText("http://m.example/uno.mid");
  seconds->setText("45");
  dialog->accept();
  ASSERT_TRUE(ui_test::WaitFor([&] { return page->EntryDialog() == nullptr; }));
  EXPECT_EQ(ui_test::Rows(list), (QStringList{"uno.mid", "two.mid"}));
  EXPECT_EQ(page->MidiList()->List().Head()->time, 45);
  // The new total is 45 + 60 (the second entry uses the interval) = 105, shown as "1:45".
  EXPECT_EQ(Control<QLabel>(page.get(), 1116)->text(), "1:45");

  // A cancelled dialog changes nothing.
  Select({1});
  // A rejected dialog leaves the rows as they were.
  Click(1008);
  ASSERT_TRUE(page->EntryDialog());
  Control<QLineEdit>(page->EntryDialog(), 1026)->setText("gone.mid");
  page->EntryDialog()->reject();
  ASSERT_TRUE(ui_test::WaitFor([&] { return page->EntryDialog() == nullptr; }));
  EXPECT_EQ(ui_test::Rows(list), (QStringList{"uno.mid", "two.mid"}));
}

// "Time Interval" 0 is shown until the page is applied, then 1.
TEST_F(MidiPageTest, TimeIntervalBelowOneBecomesOneOnApply) {
  Open(MidiIni({{"a.mid", 0}}, 0));
  auto* time = Control<QLineEdit>(page.get(), 1227);
  EXPECT_EQ(time->text(), "0");
  // apply=false stores the values without limits, so 0 stays in the settings and on the page; only
  // a real apply raises it to 1.
  ui_test::Apply(*link, *page, /*apply=*/false);
  EXPECT_EQ(link->Robot().Ini().midiTime.Get(), 0);
  EXPECT_EQ(time->text(), "0");
  ui_test::Apply(*link, *page);
  EXPECT_EQ(link->Robot().Ini().midiTime.Get(), 1);
  EXPECT_EQ(time->text(), "1");
}

// "active" enables the recognition controls; what the page holds reaches
// the settings, the working list included.
TEST_F(MidiPageTest, ApplyStoresRecognitionCommandAndList) {
  Open(MidiIni({{"a.mid", 10}, {"b.mid", 20}}));
  auto* active = Control<QCheckBox>(page.get(), 1115);
  // No active key is given in the settings, yet "active" starts checked.
  ASSERT_TRUE(active->isChecked());
  // Clearing "active" disables the model, the description and the all-descriptions box; checking
  // it again enables them.
  active->click();
  for (int id : {1005, 1010}) EXPECT_FALSE(Control<QLineEdit>(page.get(), id)->isEnabled()) << id;
  EXPECT_FALSE(Control<QCheckBox>(page.get(), 1114)->isEnabled());
  active->click();
  for (int id : {1005, 1010}) EXPECT_TRUE(Control<QLineEdit>(page.get(), id)->isEnabled()) << id;

  Control<QLineEdit>(page.get(), 1005)->setText("speaker");
  Control<QLineEdit>(page.get(), 1010)->setText("music");
  Control<QCheckBox>(page.get(), 1114)->setChecked(true);
  Control<QLineEdit>(page.get(), 1011)->setText("create sound %s, name=jukebox");
  Control<QRadioButton>(page.get(), 1040)->setChecked(true);
  Control<QLineEdit>(page.get(), 1228)->setText("Now playing %s");
  Select({1});
  // Moving b.mid up keeps its own time, so the head of the stored list has time 20.
  Click(1012);
  ui_test::Apply(*link, *page);
  const CIniData& ini = link->Robot().Ini();
  EXPECT_EQ(ini.midiModel.Get(), "speaker");
  EXPECT_EQ(ini.midiDescr.Get(), "music");
  EXPECT_EQ(ini.midiAllDescriptions.Get(), 1);
  EXPECT_EQ(ini.midiAction.Get(), "create sound %s, name=jukebox");
  EXPECT_EQ(ini.midiPlaySeq.Get(), 1);
  EXPECT_EQ(ini.midiAnnouncement.Get(), "Now playing %s");
  EXPECT_EQ(Urls(&ini.midiList), (std::vector<std::string>{"b.mid", "a.mid"}));
  EXPECT_EQ(ini.midiList.List().Head()->time, 20);
}

// An unedited list is not sent back: the rotation keeps what it played
// since the page was loaded. An edited one replaces the settings' list.
TEST_F(MidiPageTest, OnlyAnEditedListGoesBackToTheEngine) {
  Open(MidiIni({{"a.mid", 10}, {"b.mid", 20}}));
  CIniMidiList& engineList = link->Robot().Ini().midiList;
  // A change made to the engine's list after the page was loaded; an unedited page must not
  // overwrite it.
  engineList.List().Head()->played = 1;
  Control<QLineEdit>(page.get(), 1228)->setText("Now playing %s");
  ui_test::Apply(*link, *page, /*apply=*/false);
  ui_test::Apply(*link, *page);
  EXPECT_EQ(link->Robot().Ini().midiAnnouncement.Get(), "Now playing %s");
  EXPECT_EQ(engineList.List().Head()->played, 1);

  Select({1});
  Click(1012);
  ui_test::Apply(*link, *page);
  // The move marks the list as edited, so this Apply replaces the engine's list.
  EXPECT_EQ(Urls(&engineList), (std::vector<std::string>{"b.mid", "a.mid"}));
  // Once applied, the list counts as unedited again.
  engineList.Add("c.mid", 0);
  ui_test::Apply(*link, *page);
  EXPECT_EQ(Urls(&engineList), (std::vector<std::string>{"b.mid", "a.mid", "c.mid"}));
}

// The engine's read-outs reach the page.
TEST_F(MidiPageTest, ObjectCountAndStatusComeFromTheEngine) {
  Open(MidiIni({}));
  // The engine's host calls arrive as these signals.
  emit link->midiObjectCount(7);
  emit link->midiStatusText("No midi objects nearby");
  EXPECT_EQ(Control<QLabel>(page.get(), 1117)->text(), "7");
  EXPECT_EQ(Control<QLabel>(page.get(), 1092)->text(), "No midi objects nearby");
}

// Applying the page on a running bot: a changed recognition puts the music
// on the midi objects at once; clearing "active" stops the rotation.
TEST(MidiPageWorld, ApplyingChangesTheMusicAtOnceAndStopsIt) {
  // The rights line lets the builder place an object. The builder's instance is destroyed before
  // the bot starts, so only the object stays behind.
  ui_test::WorldLink world("build_right = *\n");
  ASSERT_TRUE(world.Boot());
  CEngineLink& link = world.Link();
  link.Robot().Ini().midiList.Add("http://m.example/song.mid", 0);
  CMidiPage page(link);
  page.Load(link.Robot().Ini());

  lv_handle builder = nullptr;
  ASSERT_EQ(lvtest::CreateAndLogin(world.Server().port(), 2, "alice-pw", "Builder", &builder), 0);
  ASSERT_EQ(lv_enter("Beta"), 0);
  ui_test::BuildObject(800, -400, "speaker.rwx", "");
  // lv_destroy acts on the current instance, so the builder's instance is made current first.
  lv_instance_set(builder);
  lv_destroy();

  ASSERT_TRUE(world.StartBot());
  auto* count = Control<QLabel>(&page, 1117);
  auto* status = Control<QLabel>(&page, 1092);
  // Without a model nothing is a midi object; once the query is over the
  // status says what is missing.
  ASSERT_TRUE(ui_test::WaitFor([&] { return status->text() == "No midi model entered"; }))
      << status->text().toStdString();
  EXPECT_EQ(count->text(), "0");

  Control<QLineEdit>(&page, 1005)->setText("speaker.rwx");
  // setText does not emit textEdited, so the signal is emitted here to make the page take the
  // model as if it had been typed.
  emit Control<QLineEdit>(&page, 1005)->textEdited("speaker.rwx");
  ui_test::Apply(link, page);
  // With the model set, the one speaker is counted, the status names the song, and the server log
  // shows a create sound command carrying the url.
  EXPECT_TRUE(ui_test::WaitFor([&] { return count->text() == "1"; }));
  EXPECT_TRUE(ui_test::WaitFor([&] {
    return status->text().startsWith("Last Midi File: http://m.example/song.mid.");
  })) << status->text().toStdString();
  EXPECT_TRUE(ui_test::WaitFor([&] {
    return world.Server().Log().find("create sound http://m.example/song.mid") != std::string::npos;
  }));

  // Clearing "active" and applying stops the rotation; the status turns to off and the count drops
  // to 0.
  Control<QCheckBox>(&page, 1115)->click();
  ui_test::Apply(link, page);
  EXPECT_TRUE(ui_test::WaitFor([&] { return status->text() == "Midi mode is off"; }));
  EXPECT_EQ(count->text(), "0");
  link.Shutdown();
}

}  // namespace
