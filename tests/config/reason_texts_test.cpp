/*
 * Tests the text helpers used for replies. ReasonText maps a reason code to its message through a
 * table of code;text rows. DurationText spells out seconds, and StatusOperationText and
 * StatusReplyTexts build the status lines from a name, the run time, the ejection count, the last
 * error and the midi state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/duration_text.h"
#include "config/reason_texts.h"
#include "config/status_text.h"

namespace corvane {
namespace {

TEST(ReasonText, TableLookup) {
  struct Case {
    int code;
    const char *text;
  };
  const Case cases[] = {
      {0, "success"},
      {3, "no such citizen"},
      // Codes with several rows give their last row.
      {4, "unable to find old element"},
      {5, "license password contains space"},
      {6, "password too long"},
      {9, "range too small"},
      {27, "no such world"},
      {39, "identity already in use"},
      {101, "no such object"},
      {128, "privilege password is too short"},
      {129, "act password too long"},
      {132, "database update failed"},
      {444, "not initialized"},
      {474, "not available"},
      {519, "citizen name changed"},
      // No row: the number itself.
      {19, "19"},
      {999, "999"},
      {-1, "-1"},
      {2147483647, "2147483647"},
  };
  // Codes missing from the table give their decimal number, negative and largest int included.
  for (const Case &c : cases) EXPECT_EQ(ReasonText(c.code), c.text) << "code " << c.code;
}

// The first non-digit must be the semicolon, and the semicolon must not come first, so each row
// starts with at least one digit. Text must follow the semicolon.
TEST(ReasonText, EveryRowIsCodeSemicolonText) {
  for (const char *row : ReasonTableRows()) {
    const std::string text(row);
    const auto semicolon = text.find(';');
    ASSERT_NE(semicolon, std::string::npos) << text;
    ASSERT_GT(semicolon, 0u) << text;
    EXPECT_EQ(text.find_first_not_of("0123456789"), semicolon) << text;
    EXPECT_LT(semicolon + 1, text.size()) << text;
  }
}

// Units are singular at 1 and plural otherwise. Below an hour only minutes and seconds show, from
// an hour to a day hours and minutes show, and from a day on all four units show, zeros included.
TEST(DurationText, Table) {
  struct Case {
    long long seconds;
    const char *text;
  };
  const Case cases[] = {
      {0, "0 seconds"},
      {1, "1 second"},
      {59, "59 seconds"},
      {60, "1 minute and 0 seconds"},
      {61, "1 minute and 1 second"},
      {3599, "59 minutes and 59 seconds"},
      // From an hour on, the seconds are dropped.
      {3600, "1 hour and 0 minutes"},
      {3661, "1 hour and 1 minute"},
      {7260, "2 hours and 1 minute"},
      {86399, "23 hours and 59 minutes"},
      {86400, "1 day, 0 hours, 0 minutes and 0 seconds"},
      {90061, "1 day, 1 hour, 1 minute and 1 second"},
      {2 * 86400 + 2 * 3600 + 2 * 60 + 2, "2 days, 2 hours, 2 minutes and 2 seconds"},
      // Beyond 32 bits of seconds the days still count.
      {86400LL * 100000, "100000 days, 0 hours, 0 minutes and 0 seconds"},
  };
  for (const Case &c : cases) EXPECT_EQ(DurationText(c.seconds), c.text) << c.seconds << " s";
}

TEST(StatusText, OperationText) {
  EXPECT_EQ(StatusOperationText("Anna", 90061, 3, ""),
            "Anna: I am in operation for 1 day, 1 hour, 1 minute and 1 second. 3 people were "
            "ejected. Last error is <none>");
  EXPECT_EQ(StatusOperationText("Anna", 59, 0, "Mon Jan  1 10:00:00 2024: Unable to talk (reason: 471)\r\n"),
            "Anna: I am in operation for 59 seconds. 0 people were ejected. Last error is <Mon Jan  "
            "1 10:00:00 2024: Unable to talk (reason: 471)\r\n>");
}

TEST(StatusText, VisitorTextsAreNeverFormats) {
  // Names, error lines and midi names go in as they are, placeholders and all.
  EXPECT_EQ(StatusOperationText("%s%n%x", 0, 1, "%d %s %n"),
            "%s%n%x: I am in operation for 0 seconds. 1 people were ejected. Last error is <%d %s %n>");
  EXPECT_EQ(StatusMidiOnText("http://x/%s%n.mid"), "Midi is on: Current midi: http://x/%s%n.mid");
}

// State 0 gives only the operation line. State 1 adds the waiting line, with its trailing space,
// and state 2 adds the current midi name.
TEST(StatusText, ReplyByMidiState) {
  StatusValues values;
  values.speaker = "Bob";
  values.secondsRunning = 7260;
  values.ejections = 2;
  values.currentMidi = "songs/a.mid";
  const std::string first =
      "Bob: I am in operation for 2 hours and 1 minute. 2 people were ejected. Last error is <none>";

  values.midiState = 0;
  EXPECT_EQ(StatusReplyTexts(values), std::vector<std::string>{first});
  values.midiState = 1;
  EXPECT_EQ(StatusReplyTexts(values),
            (std::vector<std::string>{first, "Midi mode: waiting for property query "}));
  values.midiState = 2;
  EXPECT_EQ(StatusReplyTexts(values),
            (std::vector<std::string>{first, "Midi is on: Current midi: songs/a.mid"}));
}

}  // namespace
}  // namespace corvane
