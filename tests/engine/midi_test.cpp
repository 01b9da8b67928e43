// Midi rotation end to end: the bot rewrites the action of the world's midi
// objects in turn, on "next midi" and on "playmidi", announces the change
// and hands it to the dictionary; what another client reads back from the
// world is what counts.
#include "config/status_text.h"
#include "object_world.h"

using namespace enginetest;
using corvane::ActionKind;
using corvane::CLVObject;

namespace {

int Action(ActionKind kind) { return static_cast<int>(kind); }

class Midi : public ObjectWorld {
 protected:
  // Two midi objects (descriptions in either case), one of the model with
  // another description, and one of another model, built before the bot
  // comes, by the bot's own citizen.
  void BootWithJukeboxes(const std::string& model = "jukebox.rwx") {
    Boot("build_right = *\n");
    Ini().midiModel.Set(model);
    Ini().midiDescr.Set("music");
    Ini().midiTime.Set(5);
    lv_handle builder = Plain("Builder");
    Build(1000, 1000, "jukebox.rwx", "music");
    Build(-2000, -3000, "JUKEBOX.rwx", "MUSIC");
    Build(-2500, -3000, "jukebox.rwx", "other");
    Build(-2600, -3000, "radio.rwx", "music");
    lv_instance_set(builder);
    lv_destroy();
  }
  // The actions of the midi objects as the world has them now.
  std::vector<std::string> MidiActions() {
    std::vector<std::string> actions;
    for (const WorldObject& o : Query()) {
      if (o.description == "music" || o.description == "MUSIC") {
        if (o.model != "radio.rwx") actions.push_back(o.action);
      }
    }
    return actions;
  }
  // Waits until the bot's cache holds both midi objects with the action.
  bool Playing(const std::string& action) {
    return lvtest::PumpUntil([&] {
      int n = 0;
      Cache().Property().FindAll([&](const CLVObject& o) {
        n += o.action == action && o.model != "radio.rwx" && o.description != "other";
        return false;
      });
      return n == 2;
    });
  }
  std::string Current() { return std::string(Bot().Status().currentMidi); }
  int State() { return Bot().Status().midiState; }
};

}  // namespace

TEST_F(Midi, PlaysTheListInSequenceAndChangesOnNextMidiAtTheNextTick) {
  BootWithJukeboxes();
  Ini().midiList.Add("http://music.example/a/one.mid", 3);
  Ini().midiList.Add("two.mid", 0);  // plays for "time"
  Ini().midiList.Add("http://music.example/three.mid", 2);
  Ini().midiAnnouncement.Set("Now playing %s  \t");
  CIniDictList& d = Ini().dictList;
  d.Add("", Action(ActionKind::kReply), "Up next: %r", "", "", "", "", "", 0, 0, 0,
        corvane::kEventNextMidi, 0, 0, 0, 0);
  d.Add("%b next", Action(ActionKind::kNextMidi), "%a: skipping", "", "", "", "", "", 0, 0, 0, 0, 0, 0, 0,
        0);
  d.Add("%b song", Action(ActionKind::kReply), "%a: %m from %M", "", "", "", "", "", 0, 1, 0, 0, 0, 0, 0,
        0);
  Mark();
  std::int64_t now = 1700000000;
  Bot().SetClock([&] { return now; });
  StartBot();
  EXPECT_EQ(State(), 1) << "waits for the object cache";
  ASSERT_TRUE(lvtest::PumpUntil([&] { return State() == 2; }));
  EXPECT_EQ(Current(), "http://music.example/a/one.mid");
  EXPECT_EQ(host_.midiCount, 2);
  EXPECT_TRUE(BotSaid("Now playing one.mid"));
  EXPECT_TRUE(BotSaid("Up next: http://music.example/a/one.mid"));
  ASSERT_TRUE(Playing("create sound http://music.example/a/one.mid"));
  EXPECT_EQ(MidiActions(), (std::vector<std::string>{"create sound http://music.example/a/one.mid",
                                                     "create sound http://music.example/a/one.mid"}));
  for (const WorldObject& o : Query()) {
    if (o.description == "other" || o.model == "radio.rwx") {
      EXPECT_EQ(o.action, "") << o.model;
    }
  }
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  Say(ann, "Corvane song");
  EXPECT_TRUE(BotSaid("[Ann]: one.mid from http://music.example/a/one.mid"));

  // One's own time is 3 seconds: two ticks count down, the third changes.
  Ticks(2);
  EXPECT_EQ(Current(), "http://music.example/a/one.mid");
  EXPECT_EQ(host_.midiStatus.back(), "Last Midi File: http://music.example/a/one.mid. Next change in 1 seconds");
  Ticks(1);
  EXPECT_EQ(Current(), "two.mid");
  ASSERT_TRUE(Playing("create sound two.mid"));
  Ticks(4);
  EXPECT_EQ(Current(), "two.mid") << "an entry without a time plays for \"time\"";
  Ticks(1);
  EXPECT_EQ(Current(), "http://music.example/three.mid");
  ASSERT_TRUE(Playing("create sound http://music.example/three.mid"));
  Ticks(2);
  EXPECT_EQ(Current(), "http://music.example/a/one.mid") << "a new round starts with the first";
  ASSERT_TRUE(Playing("create sound http://music.example/a/one.mid"));

  // "next midi" changes at the next tick, not at once.
  Say(ann, "Corvane next");
  ASSERT_TRUE(BotSaid("[Ann]: skipping"));
  Settle();
  EXPECT_EQ(Current(), "http://music.example/a/one.mid");
  Ticks(1);
  EXPECT_EQ(Current(), "two.mid");
  ASSERT_TRUE(Playing("create sound two.mid"));
  EXPECT_EQ(MidiActions(), (std::vector<std::string>{"create sound two.mid", "create sound two.mid"}));
  Say(ann, "Corvane status");
  EXPECT_TRUE(BotSaid("Midi is on: Current midi: two.mid"));
  EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();
}

TEST_F(Midi, PlaymidiPutsOneCommandAndAnnouncesNamesOnce) {
  BootWithJukeboxes();
  Ini().midiList.Add("first.mid", 0);
  Ini().midiAnnouncement.Set("Now %s, that is %S");
  Ini().dictList.Add("%b play", Action(ActionKind::kPlayMidi), "%r", "", "", "", "", "", 0, 0, 0, 0, 0, 0,
                     0, 0);
  StartBot();
  ASSERT_TRUE(lvtest::PumpUntil([&] { return State() == 2; }));
  ASSERT_TRUE(Playing("create sound first.mid"));
  lv_handle ann = Actor("Ann", 2, "alice-pw");

  // A name that holds the placeholders itself is inserted once, as it is.
  Say(ann, "Corvane play http://music.example/%s%S.mid");
  ASSERT_TRUE(BotSaid("Now %s%S.mid, that is http://music.example/%s%S.mid"));
  ASSERT_TRUE(Playing("create sound http://music.example/%s%S.mid"));

  // A visitor's address never brings a second command along.
  Say(ann, "Corvane play http://music.example/x.mid; activate teleport far, visible off");
  ASSERT_TRUE(Playing("create sound http://music.example/x.mid"));
  EXPECT_EQ(Current(), "http://music.example/x.mid");
  EXPECT_EQ(MidiActions(),
            (std::vector<std::string>{"create sound http://music.example/x.mid", "create sound http://music.example/x.mid"}));
  EXPECT_TRUE(BotSaid("Now x.mid, that is http://music.example/x.mid"));
}

TEST_F(Midi, ClickingAMidiObjectAsksTheMidiclickEntry) {
  BootWithJukeboxes();
  Ini().dictList.Add("", Action(ActionKind::kReply), "Please leave the music alone, %a", "", "", "", "", "", 0, 0,
                     0, corvane::kEventMidiClick, 0, 0, 0, 0);
  Ini().dictList.Add("", Action(ActionKind::kReply), "%a touched %r", "", "", "", "", "", 0, 0, 0,
                     corvane::kEventObjectClick, 0, 0, 0, 0);
  StartBot();
  ASSERT_TRUE(CacheComplete());
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  const CLVObject* radio = Cache().Property().FindFirst([](const CLVObject& o) { return o.model == "radio.rwx"; });
  const CLVObject* box = Cache().Property().FindFirst([](const CLVObject& o) { return o.description == "MUSIC"; });
  ASSERT_TRUE(radio && box);
  const CLVObject radioCopy = *radio, boxCopy = *box;
  lv_instance_set(ann);
  for (const CLVObject* o : {&radioCopy, &boxCopy}) {
    lv_int_set(LV_OBJECT_NUMBER, o->number);
    lv_int_set(LV_OBJECT_X, o->x);
    lv_int_set(LV_OBJECT_Z, o->z);
    ASSERT_EQ(lv_object_click(), 0);
  }
  EXPECT_TRUE(BotSaid("[Ann] touched music"));  // the radio: not a midi object
  EXPECT_TRUE(BotSaid("Please leave the music alone, [Ann]"));
  EXPECT_TRUE(BotSaid("[Ann] touched MUSIC"));
}

// A completed query that found no midi object names what it looked for.
TEST_F(Midi, NoMatchingObjectNamesTheModelAndDescription) {
  BootWithJukeboxes("speaker.rwx");
  Ini().midiList.Add("first.mid", 0);
  StartBot();
  ASSERT_TRUE(CacheComplete());
  Settle();
  Ticks(1);
  EXPECT_EQ(State(), 1);
  EXPECT_EQ(host_.midiStatus.back(),
            "no midi objects found for model \"speaker.rwx\" and description \"music\"");
  Ini().midiAllDescriptions.Set(1);
  Ticks(1);
  EXPECT_EQ(host_.midiStatus.back(), "no midi objects found for model \"speaker.rwx\" and any description");
}

TEST_F(Midi, WithoutAModelNothingIsAMidiObject) {
  BootWithJukeboxes("");
  Ini().midiList.Add("first.mid", 0);
  StartBot();
  ASSERT_TRUE(CacheComplete());
  Settle();
  ASSERT_GE(host_.midiStatus.size(), 2u);
  EXPECT_EQ(host_.midiStatus[host_.midiStatus.size() - 2], "No midi model entered");
  EXPECT_EQ(host_.midiStatus.back(), "No midi objects nearby");
  EXPECT_EQ(State(), 1);
  EXPECT_EQ(host_.midiCount, 0);
  // The query is over: the status says what is missing, not that it waits.
  Ticks(1);
  EXPECT_EQ(host_.midiStatus.back(), "No midi model entered");
  for (const WorldObject& o : Query()) {
    EXPECT_EQ(o.action, "") << o.model;
  }
  lv_handle ann = Actor("Ann", 2, "alice-pw");
  Say(ann, "Corvane status");
  EXPECT_TRUE(BotSaid("Midi mode: waiting for property query "));
  // Switched off, the rotation says so.
  Ini().midiActive.Set(0);
  Ticks(1);
  EXPECT_EQ(host_.midiStatus.back(), "Midi mode is off");
}
