// The Dictionary page and its entry editor, driven through their controls
// (found by their help numbers) over a real engine link.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "config/default_dictionary.h"
#include "config/dict_event.h"
#include "config/ini_data.h"
#include "engine/robot.h"
#include "ui/dict_edit_dialog.h"
#include "ui/dictionary_page.h"
#include "ui/ui_fixture.h"

namespace {

// One stored entry of the settings file's dictionary section.
struct StoredEntry {
  // Steps of a chain keep this empty; the editor hides the phrase field for them and shows the
  // root instead.
  std::string phrase;
  // Written as "et"; the roots of kChainOfThree use 0 and their steps use 7.
  int event;
  int action;
  std::string data1;
  // Written as "id"; it is what other entries name in parentId, so it must be unique within one
  // list.
  int id;
  // Written as "pid"; 0 marks a root, and a step names the entry it directly follows, so "step
  // two" (5) names "step one" (4).
  int parentId;
  // Written as "em"; 1 is what the row of "Hi %b" shows as "complete" in the match column.
  int match = 1;
};

// "Hi %b" (3) -> "step one" (4) -> "step two" (5), and "%b status" (7).
const std::vector<StoredEntry> kChainOfThree = {
    {"Hi %b", 0, 1, "Hi %a", 3, 0},
    {"", 7, 1, "step one", 4, 3},
    {"", 7, 1, "step two", 5, 4},
    {"%b status", 0, 6, "", 7, 0},
};

// Builds one "[dictionary]" section with eight keys per entry, each suffixed with the entry's
// index, then the count. For example, entry 0 of kChainOfThree gives "p0=Hi %b", "a0=1", "d0=Hi
// %a", "ps0=0", "em0=1", "et0=0", "id0=3" and "pid0=0".
std::string DictionaryIni(const std::vector<StoredEntry>& entries) {
  std::string ini = "[dictionary]\ndict version=49\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const StoredEntry& e = entries[i];
    const std::string n = std::to_string(i);
    // Protection ("ps") is always written as 0, which is why a stored root shows "public".
    ini += "p" + n + "=" + e.phrase + "\na" + n + "=" + std::to_string(e.action) + "\nd" + n +
           "=" + e.data1 + "\nps" + n + "=0\nem" + n + "=" + std::to_string(e.match) + "\net" + n +
           "=" + std::to_string(e.event) + "\nid" + n + "=" + std::to_string(e.id) + "\npid" + n +
           "=" + std::to_string(e.parentId) + "\n";
  }
  // "n" goes last and equals entries.size(), so an empty vector yields a section with only the
  // version and "n=0".
  return ini + "n=" + std::to_string(entries.size()) + "\n";
}

// Finds a control by its "helpId" property among all descendants of type T and returns the first
// match. A widget without the property reads as 0, so searching for 0 could match it.
template <class T>
T* ByHelp(QWidget* parent, int id) {
  for (T* w : parent->findChildren<T*>()) {
    if (w->property("helpId").toInt() == id) return w;
  }
  // A missing control is recorded as a non-fatal failure naming the id, and the test goes on with
  // nullptr.
  ADD_FAILURE() << "no control " << id;
  return nullptr;
}

// Only a visible box counts, so a box that was answered but not yet destroyed reads as gone; tests
// wait for nullptr after clicking a button.
QMessageBox* OpenMessage(QWidget* page) {
  for (QMessageBox* box : page->findChildren<QMessageBox*>()) {
    if (box->isVisible()) return box;
  }
  return nullptr;
}

// Chooses by item data, not by text, so callers pass event, action or match numbers. The ASSERT
// only ends this helper, not the test.
void Choose(QComboBox* combo, int value) {
  int index = combo->findData(value);
  ASSERT_GE(index, 0) << value;
  combo->setCurrentIndex(index);
}

class DictionaryPageTest : public ui_test::LinkFixture {
 protected:
  // The order matters: the link must exist before the page is built on it, and the page loads the
  // robot's settings before it is shown. An empty ini still gives the two built-in entries.
  void Open(const std::string& ini = {}) {
    MakeLink(ini);
    page = std::make_unique<CDictionaryPage>(*link);
    page->Load(link->Robot().Ini());
    page->resize(800, 600);
    page->show();
    // 179 is the entry list; every helper here reads and selects its rows.
    list = ByHelp<QTreeWidget>(page.get(), 179);
  }
  // The page was built on *link, so it is destroyed before the fixture tears the link down.
  void TearDown() override {
    page.reset();
    LinkFixture::TearDown();
  }

  // Selects the rows whose column shows the text (none: clears).
  void Select(int column, const std::vector<QString>& texts) {
    // Clearing first means an empty texts vector leaves nothing selected. Every row whose column
    // matches is selected, not just the first.
    list->clearSelection();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = list->topLevelItem(i);
      for (const QString& t : texts) {
        if (item->text(column) == t) item->setSelected(true);
      }
    }
  }
  // Buttons used: 180 Add, 181 Edit, 182 Delete, 183 Up, 184 Down.
  void Click(int control) { ByHelp<QPushButton>(page.get(), control)->click(); }

  // The EXPECT does not stop the test, so callers still ASSERT on the result before using it.
  CDictEditDlg* Editor() {
    CDictEditDlg* editor = page->Editor();
    EXPECT_NE(editor, nullptr);
    return editor;
  }
  // Opens the editor with Add, lets `fill` set it up and presses OK.
  void AddWith(const std::function<void(CDictEditDlg*)>& fill) {
    Click(180);
    CDictEditDlg* editor = Editor();
    ASSERT_NE(editor, nullptr);
    fill(editor);
    // Help id 1 is the editor's OK button; id 2 closes the editor without storing.
    ByHelp<QPushButton>(editor, 1)->click();
  }
  // Fills event (1112), phrase (1028) and data1 (1030); everything else keeps the editor's
  // defaults.
  void AddPhrase(int event, const std::string& phrase, const std::string& data1) {
    AddWith([&](CDictEditDlg* e) {
      Choose(ByHelp<QComboBox>(e, 1112), event);
      ByHelp<QLineEdit>(e, 1028)->setText(QString::fromStdString(phrase));
      ByHelp<QLineEdit>(e, 1030)->setText(QString::fromStdString(data1));
    });
  }

  // The page's working copy, not the engine's list. The const_cast allows the non-const Find and
  // FindFollower; tests only read through it.
  CIniDictList& Copy() { return const_cast<CIniDictList&>(*page->WorkingCopy()); }
  // The phrase test is case-sensitive, so "Hi %b" and "hi %b" are counted apart, while the page
  // itself treats them as the same root.
  int CountOf(int event, const std::string& phrase) {
    int n = 0;
    for (const CDictMember& m : Copy().List()) n += m.event == event && m.phrase == phrase;
    return n;
  }
  // Collects data1 of the steps only, root excluded, following each follower from rootId. For
  // kChainOfThree, ChainData(3) is {"step one", "step two"}.
  std::vector<std::string> ChainData(int rootId) {
    std::vector<std::string> data;
    for (CDictMember* m = Copy().FindFollower(rootId); m; m = Copy().FindFollower(m->id)) {
      data.push_back(m->data1);
    }
    return data;
  }

  std::unique_ptr<CDictionaryPage> page;
  QTreeWidget* list = nullptr;
};

TEST_F(DictionaryPageTest, RowsShowTheEntriesAndStepsLeaveProtectionAndMatchEmpty) {
  Open(DictionaryIni(kChainOfThree));
  // Four stored entries plus two built-ins that loading adds even to an empty dictionary.
  ASSERT_EQ(list->topLevelItemCount(), 6);  // two built-ins, the chain, status
  QTreeWidgetItem* root = list->findItems("Hi %b", Qt::MatchExactly, 0).value(0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(1), "reply");
  EXPECT_EQ(root->text(2), "public");
  EXPECT_EQ(root->text(3), "complete");
  EXPECT_EQ(root->text(4), "Hi %a");
  // The chain follows its root, steps in order, with empty protection and match.
  const int at = list->indexOfTopLevelItem(root);
  QTreeWidgetItem* first = list->topLevelItem(at + 1);
  EXPECT_EQ(first->text(4), "step one");
  EXPECT_EQ(first->text(2), "");
  EXPECT_EQ(first->text(3), "");
  EXPECT_EQ(list->topLevelItem(at + 2)->text(4), "step two");
  // A step row carries an icon in its first column.
  EXPECT_FALSE(first->icon(0).isNull());
}

struct PhraseCase {
  int event;
  const char* typed;
  const char* stored;
};

TEST_F(DictionaryPageTest, OkWritesTimerAndTimeOfDayPhrasesTheWayTheEngineReadsThem) {
  Open();
  // A timer value below five or one that is not a number becomes "5 seconds", while "12" is kept.
  // A time of day is padded to two digits ("7:5" to "07:05"). A plain phrase is stored as typed.
  const PhraseCase cases[] = {
      {corvane::kEventTimer, "2", "5 seconds"},   {corvane::kEventTimer, "12", "12 seconds"},
      {corvane::kEventTimer, "abc", "5 seconds"}, {corvane::kEventVrt, "7:5", "07:05"},
      {corvane::kEventVrt, "23:59", "23:59"},     {corvane::kEventPhrase, "7:5", "7:5"},
  };
  for (const PhraseCase& c : cases) {
    // Without this, each add would go beside the row selected before it.
    list->clearSelection();
    AddPhrase(c.event, c.typed, std::string("case ") + c.typed);
    EXPECT_EQ(CountOf(c.event, c.stored), 1) << c.typed << " as event " << c.event;
  }
}

TEST_F(DictionaryPageTest, AddingABuiltInPhraseIsRefusedWithTheReadOnlyMessage) {
  Open();
  const int before = Copy().Count();
  // It differs from the built-in "%b version" only in case, and that is enough to collide with it.
  AddPhrase(corvane::kEventPhrase, "%B version", "mine");
  QMessageBox* box = OpenMessage(page.get());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), "Corvane");
  EXPECT_EQ(box->text(), "Read-Only Items cannot be replaced. Click <Edit> for the existing item.");
  EXPECT_EQ(Copy().Count(), before);
  // The built-in keeps its own data, and nothing counts as changed.
  EXPECT_NE(Copy().Find(0, "%b version")->data1, "mine");
  EXPECT_FALSE(page->Changed());
}

TEST_F(DictionaryPageTest, AddingAnExistingRootReplacesItWithoutSelectionAndAddsBesideWithOne) {
  Open(DictionaryIni(kChainOfThree));
  // With a selected row the new entry joins the old one.
  Select(0, {"%b status"});
  AddPhrase(corvane::kEventPhrase, "Hi %b", "beside");
  EXPECT_EQ(CountOf(0, "Hi %b"), 2);
  EXPECT_TRUE(page->Changed());

  // Without one, both go (steps included) and the new one stays alone.
  list->clearSelection();
  // Lowercase still matches "Hi %b", so without a selection the old root and its chain are
  // removed.
  AddPhrase(corvane::kEventPhrase, "hi %b", "replaced");
  ASSERT_EQ(CountOf(0, "hi %b"), 1);
  EXPECT_EQ(CountOf(0, "Hi %b"), 0);
  const CDictMember* root = Copy().Find(0, "hi %b");
  EXPECT_EQ(root->data1, "replaced");
  // The old chain's steps neither survive nor attach to the new root.
  EXPECT_TRUE(ChainData(root->id).empty());
  // No step with an empty phrase remains in the copy.
  EXPECT_EQ(CountOf(corvane::kEventSequence, ""), 0);
}

TEST_F(DictionaryPageTest, SequenceStepsAreAddedToTheEndOfTheSelectedChain) {
  Open(DictionaryIni(kChainOfThree));
  Select(4, {"step one"});
  // The first popup action is enabled for a single selected step.
  ASSERT_TRUE(page->PopupMenu()->actions().at(0)->isEnabled());
  page->PopupMenu()->actions().at(0)->trigger();  // "Add Sequence here..."
  CDictEditDlg* editor = Editor();
  ASSERT_NE(editor, nullptr);
  QComboBox* event = ByHelp<QComboBox>(editor, 1112);
  // A step's event is fixed to sequence, and the phrase field gives way to the root's (1173).
  EXPECT_FALSE(event->isEnabled());
  EXPECT_EQ(event->currentData().toInt(), corvane::kEventSequence);
  EXPECT_TRUE(ByHelp<QLineEdit>(editor, 1028)->isHidden());
  EXPECT_FALSE(ByHelp<QWidget>(editor, 1173)->isHidden());  // the root instead
  ByHelp<QLineEdit>(editor, 1030)->setText("step three");
  ByHelp<QPushButton>(editor, 1)->click();
  // The new step goes after the last step, even though the first one was selected.
  EXPECT_EQ(ChainData(3), (std::vector<std::string>{"step one", "step two", "step three"}));
}

TEST_F(DictionaryPageTest, DeletingAMiddleStepKeepsTheChainAndARootAsksFirst) {
  Open(DictionaryIni(kChainOfThree));
  Select(4, {"step one"});
  // Deleting a step asks nothing, and its follower moves up to follow the root.
  Click(182);
  EXPECT_EQ(OpenMessage(page.get()), nullptr);
  EXPECT_EQ(ChainData(3), (std::vector<std::string>{"step two"}));

  // The root with a step: No keeps everything.
  Select(0, {"Hi %b"});
  Click(182);
  QMessageBox* question = OpenMessage(page.get());
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->text(), "This will remove all actions bound to this entry. Continue ?");
  EXPECT_EQ(question->windowTitle(), "Corvane");
  question->button(QMessageBox::No)->click();
  // The box may not disappear at once after the click, so the test waits for it.
  ASSERT_TRUE(ui_test::WaitFor([&] { return OpenMessage(page.get()) == nullptr; }));
  ASSERT_NE(Copy().FindById(3), nullptr);
  EXPECT_EQ(ChainData(3), (std::vector<std::string>{"step two"}));
}

TEST_F(DictionaryPageTest, DeletingARootWithYesRemovesTheWholeChain) {
  Open(DictionaryIni(kChainOfThree));
  const int before = Copy().Count();
  Select(0, {"Hi %b"});
  Click(182);
  QMessageBox* question = OpenMessage(page.get());
  ASSERT_NE(question, nullptr);
  question->button(QMessageBox::Yes)->click();
  // Three entries go: the root and both of its steps.
  EXPECT_EQ(Copy().Count(), before - 3);
  EXPECT_EQ(Copy().FindById(3), nullptr);
  EXPECT_EQ(Copy().FindById(4), nullptr);
  EXPECT_EQ(Copy().FindById(5), nullptr);
  // The list is rebuilt to match the copy row for row.
  EXPECT_EQ(list->topLevelItemCount(), before - 3);
  EXPECT_TRUE(page->Changed());
}

TEST_F(DictionaryPageTest, BuiltInEntriesAreNeitherDeletedNorEditable) {
  Open();
  const int before = Copy().Count();
  Select(0, {"%b version"});
  Click(182);
  QMessageBox* box = OpenMessage(page.get());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), "Read-Only Items cannot be deleted. Click <Edit> for details.");
  EXPECT_EQ(Copy().Count(), before);
  // The read-only notice has to be dismissed before Edit is tried.
  box->button(QMessageBox::Ok)->click();
  ASSERT_TRUE(ui_test::WaitFor([&] { return OpenMessage(page.get()) == nullptr; }));

  // Edit still opens for a built-in, but only to show it.
  Click(181);
  CDictEditDlg* editor = Editor();
  ASSERT_NE(editor, nullptr);
  // OK (1) and 3 are disabled, along with the fields; 2 stays enabled and closes the editor.
  EXPECT_FALSE(ByHelp<QPushButton>(editor, 1)->isEnabled());
  EXPECT_FALSE(ByHelp<QPushButton>(editor, 3)->isEnabled());
  EXPECT_FALSE(ByHelp<QLineEdit>(editor, 1028)->isEnabled());
  EXPECT_FALSE(ByHelp<QComboBox>(editor, 1031)->isEnabled());
  EXPECT_FALSE(ByHelp<QRadioButton>(editor, 1085)->isEnabled());
  EXPECT_TRUE(ByHelp<QPushButton>(editor, 2)->isEnabled());
  EXPECT_TRUE(ByHelp<QPlainTextEdit>(editor, 1167)->toPlainText().startsWith(
      "This is a read-only Member of the Dictionary list."));
  ByHelp<QPushButton>(editor, 2)->click();
  EXPECT_EQ(page->Editor(), nullptr);
}

TEST_F(DictionaryPageTest, PopupOffersSequencesForOneRowAndCopiesOnlyOwnEntries) {
  Open(DictionaryIni(kChainOfThree));
  struct Case {
    std::vector<QString> rows;
    bool addSequence;
    bool copy;
  } cases[] = {
      {{"%b version"}, true, false},
      {{"Hi %b"}, true, true},
      {{"Hi %b", "%b status"}, false, false},
      {{}, false, false},
  };
  for (const Case& c : cases) {
    Select(0, c.rows);
    QList<QAction*> actions = page->PopupMenu()->actions();
    // Both actions are always present; only their enabled state changes.
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Add Sequence here...");
    EXPECT_EQ(actions[1]->text(), "Copy...");
    EXPECT_EQ(actions[0]->isEnabled(), c.addSequence) << c.rows.size();
    EXPECT_EQ(actions[1]->isEnabled(), c.copy) << c.rows.size();
  }
}

TEST_F(DictionaryPageTest, CopyOfAStepCopiesItsRootBesideIt) {
  Open(DictionaryIni(kChainOfThree));
  Select(4, {"step two"});
  // Copy on a step starts from its root, so the editor shows the root's phrase prefixed with "Copy
  // of".
  page->PopupMenu()->actions().at(1)->trigger();
  CDictEditDlg* editor = Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(ByHelp<QLineEdit>(editor, 1028)->text(), "Copy of Hi %b");
  ByHelp<QPushButton>(editor, 1)->click();
  const CDictMember* copy = Copy().Find(0, "Copy of Hi %b");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->data1, "Hi %a");
  // The original chain is unchanged by the copy.
  EXPECT_EQ(ChainData(3), (std::vector<std::string>{"step one", "step two"}));
}

TEST_F(DictionaryPageTest, EditingAStepKeepsItsPlaceInTheChain) {
  Open(DictionaryIni(kChainOfThree));
  Select(4, {"step one"});
  Click(181);
  CDictEditDlg* editor = Editor();
  ASSERT_NE(editor, nullptr);
  // The event stays locked while a step is edited, as when it was added.
  EXPECT_FALSE(ByHelp<QComboBox>(editor, 1112)->isEnabled());
  ByHelp<QLineEdit>(editor, 1030)->setText("step one, edited");
  ByHelp<QPushButton>(editor, 1)->click();
  // The edited step keeps its place before "step two".
  EXPECT_EQ(ChainData(3), (std::vector<std::string>{"step one, edited", "step two"}));
}

TEST_F(DictionaryPageTest, UpAndDownButtonsSwapStepsAndFollowTheSelection) {
  Open(DictionaryIni(kChainOfThree));
  QPushButton* up = ByHelp<QPushButton>(page.get(), 183);
  QPushButton* down = ByHelp<QPushButton>(page.get(), 184);
  Select(4, {"step one"});
  // The first step cannot go up because its predecessor is the root.
  EXPECT_FALSE(up->isEnabled());  // its predecessor is the root
  EXPECT_TRUE(down->isEnabled());
  down->click();
  EXPECT_EQ(ChainData(3), (std::vector<std::string>{"step two", "step one"}));
  // The selection follows the moved step, so Up and Down now show its new place.
  EXPECT_TRUE(up->isEnabled());  // still selected, now second
  EXPECT_FALSE(down->isEnabled());
  up->click();
  EXPECT_EQ(ChainData(3), (std::vector<std::string>{"step one", "step two"}));
  // A root moves neither way.
  Select(0, {"Hi %b"});
  EXPECT_FALSE(up->isEnabled());
  EXPECT_FALSE(down->isEnabled());
}

TEST_F(DictionaryPageTest, HeaderClicksSortAndKeepChainsTogether) {
  Open(DictionaryIni(kChainOfThree));
  QHeaderView* header = list->header();
  // The key is column + 1, and a negative key means reversed.
  EXPECT_EQ(page->SortKey(), 1);  // by event at first
  for (int column = 0; column < 5; ++column) {
    for (int click = 0; click < 2; ++click) {
      const int before = page->SortKey();
      emit header->sectionClicked(column);
      // A second click on the same column negates the key, and any other column starts positive.
      // From 1, column 0 gives -1, then 1, and column 1 then gives 2, then -2.
      EXPECT_EQ(page->SortKey(), before == column + 1 ? -(column + 1) : column + 1);
      const int at = list->indexOfTopLevelItem(list->findItems("Hi %b", Qt::MatchExactly, 0).value(0));
      ASSERT_GE(at, 0);
      // Both steps must exist below the root before they are read.
      ASSERT_LT(at + 2, list->topLevelItemCount());
      // In every order, ascending or reversed, the steps stay directly under their root.
      EXPECT_EQ(list->topLevelItem(at + 1)->text(4), "step one") << page->SortKey();
      EXPECT_EQ(list->topLevelItem(at + 2)->text(4), "step two") << page->SortKey();
    }
  }
}

TEST_F(DictionaryPageTest, PresetsFillTheFieldsAndKeepProtectionAndReplyOptions) {
  Open();
  Click(180);
  CDictEditDlg* editor = Editor();
  ASSERT_NE(editor, nullptr);
  // These three are set before the preset, to show which of them the preset overwrites.
  ByHelp<QRadioButton>(editor, 1086)->setChecked(true);  // owner only
  ByHelp<QCheckBox>(editor, 1175)->setChecked(true);     // whisper reply
  ByHelp<QLineEdit>(editor, 1202)->setText("old field six");

  QList<QAction*> presets;
  for (QAction* a : editor->PresetMenu()->actions()) {
    if (!a->isSeparator()) presets.push_back(a);
  }
  // Separators are left out; every other action is one preset.
  ASSERT_EQ(presets.size(), static_cast<int>(corvane::dict::DictPresets().size()));
  QAction* chase = nullptr;
  for (QAction* a : presets) {
    if (a->text() == "block chase") chase = a;
  }
  ASSERT_NE(chase, nullptr);
  chase->trigger();

  EXPECT_EQ(ByHelp<QLineEdit>(editor, 1028)->text(), "%b block chase");
  EXPECT_EQ(ByHelp<QLineEdit>(editor, 1030)->text(),
            "%a: Ok, Object <block> will chase you for 100 seconds. ");
  EXPECT_EQ(ByHelp<QLineEdit>(editor, 1032)->text(), "block");
  EXPECT_EQ(ByHelp<QLineEdit>(editor, 1201)->text(), "create name block, solid off, %s");
  EXPECT_EQ(ByHelp<QLineEdit>(editor, 1231)->text(), "@%a");
  EXPECT_EQ(ByHelp<QLineEdit>(editor, 1035)->text(), "50");
  // The preset empties field six (1202) and disables it, so the value typed earlier is lost.
  EXPECT_EQ(ByHelp<QLineEdit>(editor, 1202)->text(), "");
  // 42 is the action DictActionName shows as "move object".
  EXPECT_EQ(ByHelp<QComboBox>(editor, 1031)->currentData().toInt(), 42);
  EXPECT_EQ(ByHelp<QLabel>(editor, 1108)->text(), "Object Name");
  EXPECT_EQ(ByHelp<QLabel>(editor, 1220)->text(), "unused");
  EXPECT_FALSE(ByHelp<QLineEdit>(editor, 1202)->isEnabled());
  // Protection and the whisper reply option survive the preset.
  EXPECT_TRUE(ByHelp<QRadioButton>(editor, 1086)->isChecked());
  EXPECT_TRUE(ByHelp<QCheckBox>(editor, 1175)->isChecked());
  ByHelp<QPushButton>(editor, 2)->click();
}

TEST_F(DictionaryPageTest, DefineForcesBeginningAndTheEventDecidesWhetherMatchStaysOpen) {
  Open();
  struct Case {
    int event;
    bool matchEnabled;
  } cases[] = {{corvane::kEventPhrase, true}, {corvane::kEventArrival, false},
               {corvane::kEventTimer, false}};
  for (const Case& c : cases) {
    Click(180);
    CDictEditDlg* editor = Editor();
    ASSERT_NE(editor, nullptr);
    QComboBox* match = ByHelp<QComboBox>(editor, 1053);
    // Match starts at 3, so the move to "beginning" is visible.
    Choose(match, 3);
    Choose(ByHelp<QComboBox>(editor, 1112), c.event);
    Choose(ByHelp<QComboBox>(editor, 1031), 4);  // Misc/define
    // Define always forces "beginning"; only the phrase event leaves the match combo open
    // afterwards.
    EXPECT_EQ(match->currentText(), "beginning") << c.event;
    EXPECT_EQ(match->isEnabled(), c.matchEnabled) << c.event;
    EXPECT_EQ(ByHelp<QLabel>(editor, 1107)->text(), "Prompt");
    EXPECT_EQ(ByHelp<QLabel>(editor, 1109)->text(), "unused");
    ByHelp<QPushButton>(editor, 2)->click();
  }
}

TEST_F(DictionaryPageTest, EventKindsDecideProtectionAndReplyOptions) {
  Open();
  Click(180);
  CDictEditDlg* editor = Editor();
  ASSERT_NE(editor, nullptr);
  QRadioButton* everyone = ByHelp<QRadioButton>(editor, 1085);
  QRadioButton* speakers = ByHelp<QRadioButton>(editor, 1087);
  QRadioButton* owner = ByHelp<QRadioButton>(editor, 1086);
  QCheckBox* report = ByHelp<QCheckBox>(editor, 1119);
  QCheckBox* whisper = ByHelp<QCheckBox>(editor, 1175);
  QLabel* relation = ByHelp<QLabel>(editor, 1113);
  QComboBox* event = ByHelp<QComboBox>(editor, 1112);

  // Add without a selected chain offers no sequence event, since a step needs a root.
  EXPECT_EQ(event->findData(corvane::kEventSequence), -1);  // no root known
  speakers->setChecked(true);
  // Arrival resets protection to everyone and disables the speakers choice while keeping owner
  // available.
  Choose(event, corvane::kEventArrival);
  EXPECT_TRUE(everyone->isChecked());
  EXPECT_FALSE(speakers->isEnabled());
  EXPECT_TRUE(owner->isEnabled());
  EXPECT_EQ(relation->text(), "of");

  // Reporting and whispering exclude each other.
  report->setChecked(true);
  // Checking report disables whisper, and unchecking it restores whisper.
  EXPECT_FALSE(whisper->isEnabled());
  report->setChecked(false);
  EXPECT_TRUE(whisper->isEnabled());

  owner->setChecked(true);
  // Timer falls back to everyone as well and disables owner, report and whisper.
  Choose(event, corvane::kEventTimer);
  EXPECT_TRUE(everyone->isChecked());
  EXPECT_FALSE(owner->isEnabled());
  EXPECT_FALSE(report->isEnabled());
  EXPECT_FALSE(whisper->isEnabled());
  EXPECT_EQ(relation->text(), "every");
  ByHelp<QPushButton>(editor, 2)->click();
}

TEST_F(DictionaryPageTest, SettingsFollowTheControlsAndWhisperReplyNeedsWhisperResponses) {
  Open("[dictset]\nbot owner=Alice, Bert\nrespondtowhisper=0\nwhisperreply=1\nignorebots=1\n");
  EXPECT_EQ(ByHelp<QLineEdit>(page.get(), 185)->text(), "Alice, Bert");
  QCheckBox* respond = ByHelp<QCheckBox>(page.get(), 186);
  QCheckBox* asWhisper = ByHelp<QCheckBox>(page.get(), 1038);
  EXPECT_FALSE(respond->isChecked());
  // The whisper reply box stays disabled while whispers are not answered, even though the file
  // sets it to 1.
  EXPECT_FALSE(asWhisper->isEnabled());
  respond->click();
  EXPECT_TRUE(asWhisper->isEnabled());
  EXPECT_TRUE(page->Changed());
  // Clicking 1039 turns ignorebots from 1 to 0.
  ByHelp<QCheckBox>(page.get(), 1039)->click();

  const int changes = link->Robot().Ini().ChangeCounter();
  // Store returns a task for the engine. With no thread started it is called here directly, and
  // false closes without counting a change.
  page->Store(false)(link->Robot());  // before the thread: runs here
  EXPECT_EQ(link->Robot().Ini().respondToWhisper.Get(), 1);
  EXPECT_EQ(link->Robot().Ini().ignoreBots.Get(), 0);
  EXPECT_EQ(link->Robot().Ini().botOwner.Get(), "Alice, Bert");
  EXPECT_EQ(link->Robot().Ini().ChangeCounter(), changes);  // closing counts no change
}

// Apply hands the working copy to the running engine, which saves it.
TEST_F(DictionaryPageTest, ApplyReachesTheRunningEngine) {
  Open();
  AddPhrase(corvane::kEventPhrase, "ping %b", "pong");
  // The thread starts after the add, so the edit exists only in the page until Apply.
  link->StartThread();
  link->Post(page->Store(true));
  std::string reply = "(none)";
  // Posted after the Store task, so its answer, delivered in the page's context, sees the applied
  // list.
  link->Query<std::string>(
      [](corvane::CRobot& robot) {
        CDictMember* m = robot.Ini().dictList.Find(corvane::kEventPhrase, "ping %b");
        return m ? m->data1 : std::string("(missing)");
      },
      page.get(), [&](std::string r) { reply = std::move(r); });
  ASSERT_TRUE(ui_test::WaitFor([&] { return reply != "(none)"; }));
  EXPECT_EQ(reply, "pong");
  // The save reaches the file some time after Apply, hence the wait.
  EXPECT_TRUE(ui_test::WaitFor([&] {
    return ui_test::ReadFile(dir.File("Corvane.ini")).find("=ping %b") != std::string::npos;
  }));
}

// What the engine changes itself reaches the page while the owner has
// nothing unapplied, and never overwrites the owner's unapplied work.
TEST_F(DictionaryPageTest, EngineChangesReplaceTheCopyOnlyWithoutUnappliedWork) {
  Open();
  link->StartThread();
  int changeSignals = 0;
  // Counts the link's notices that the engine's dictionary changed.
  QObject::connect(link.get(), &CEngineLink::dictionaryChanged, [&] { ++changeSignals; });
  // Adds an entry on the engine's side and reports it, as learning at runtime would.
  auto learn = [&](const std::string& phrase) {
    link->Post([phrase](corvane::CRobot& robot) {
      robot.Ini().dictList.Add(phrase, 1, "learned", "", "", "", "", "", 0, 0, 0, 0, 0, 0, 0, 0);
      robot.Host().DictionaryChanged();
    });
  };
  learn("first lesson");
  // With nothing unapplied, the page takes the engine's copy.
  ASSERT_TRUE(ui_test::WaitFor([&] { return Copy().Find(0, "first lesson") != nullptr; }));

  // From here the page holds unapplied work.
  AddPhrase(corvane::kEventPhrase, "my own", "mine");
  ASSERT_TRUE(page->Changed());
  const int before = changeSignals;
  learn("second lesson");
  ASSERT_TRUE(ui_test::WaitFor([&] { return changeSignals > before; }));
  // A round trip through the engine's queue lets any refresh finish first.
  bool roundTrip = false;
  // An empty query whose answer can arrive only after earlier queued work, including any refresh
  // the page requested.
  link->Query<int>([](corvane::CRobot&) { return 0; }, page.get(), [&](int) { roundTrip = true; });
  ASSERT_TRUE(ui_test::WaitFor([&] { return roundTrip; }));
  // The learned entry stays out, and the owner's work stays in.
  EXPECT_EQ(Copy().Find(0, "second lesson"), nullptr);
  EXPECT_NE(Copy().Find(0, "my own"), nullptr);
}

// A copy the engine made before the owner's edit and Apply arrives out of
// date and does not replace the applied one.
TEST_F(DictionaryPageTest, ACopyFetchedBeforeAnApplyDoesNotReplaceIt) {
  Open();
  link->StartThread();
  // Emitted by the test, so the page asks for the engine's copy before the edit exists.
  emit link->dictionaryChanged();  // the page asks for the engine's copy
  AddPhrase(corvane::kEventPhrase, "applied %b", "kept");
  link->Post(page->Store(true));
  // Answered after the older copy has come back.
  bool answered = false;
  bool applied = false;
  // Checks the copy when the answer arrives, which is after the older copy has come back.
  link->Query<int>([](corvane::CRobot&) { return 0; }, page.get(), [&](int) {
    answered = true;
    applied = Copy().Find(corvane::kEventPhrase, "applied %b") != nullptr;
  });
  ASSERT_TRUE(ui_test::WaitFor([&] { return answered; }));
  EXPECT_TRUE(applied);
  EXPECT_NE(Copy().Find(corvane::kEventPhrase, "applied %b"), nullptr);
}

// Closing the window with an unedited dictionary leaves the engine's own,
// possibly newer, dictionary as it is.
TEST_F(DictionaryPageTest, ClosingWithoutDictionaryEditsKeepsTheEnginesChanges) {
  Open();
  // Clicking 1039 turns ignorebots on but leaves the dictionary unedited.
  ByHelp<QCheckBox>(page.get(), 1039)->click();  // a setting, not the dictionary
  link->StartThread();
  link->Post([](corvane::CRobot& robot) {
    // Queued before Store, so the engine already holds this entry when the page closes.
    robot.Ini().dictList.Add("learned meanwhile", 1, "x", "", "", "", "", "", 0, 0, 0, 0, 0, 0, 0, 0);
  });
  link->Post(page->Store(false));
  std::pair<bool, int> seen{false, -1};
  link->Query<std::pair<bool, int>>(
      [](corvane::CRobot& robot) {
        // Reports both whether the entry survived and whether the setting arrived.
        return std::pair{robot.Ini().dictList.Find(0, "learned meanwhile") != nullptr,
                         robot.Ini().ignoreBots.Get()};
      },
      page.get(), [&](std::pair<bool, int> r) { seen = r; });
  // -1 cannot be a real answer, so it marks that none has arrived yet.
  ASSERT_TRUE(ui_test::WaitFor([&] { return seen.second != -1; }));
  EXPECT_TRUE(seen.first);
  // The setting arrived while the engine's learned entry survived the close.
  EXPECT_EQ(seen.second, 1);
}

}  // namespace
