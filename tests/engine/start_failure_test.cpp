// What a failed start tells the owner: the universe address as the library
// reaches it, and the likely cause of each kind of failure.
#include "engine/start_failure.h"

#include <gtest/gtest.h>

#include "lv.h"

namespace {

using corvane::StartFailureHint;
using corvane::StartStep;
using corvane::UniverseAddress;

// An empty host gives the library's default host, and a port of 0, above 65535 (70000) or negative
// (-1) gives 6670; a valid port (5670) is kept.
TEST(StartFailure, TheAddressIsTheOneTheLibraryReaches) {
  EXPECT_EQ(UniverseAddress("", 0), std::string(LV_DEFAULT_UNIVERSE_HOST) + ":6670");
  EXPECT_EQ(UniverseAddress("uni.example", 5670), "uni.example:5670");
  EXPECT_EQ(UniverseAddress("uni.example", 70000), "uni.example:6670");
  EXPECT_EQ(UniverseAddress("uni.example", -1), "uni.example:6670");
}

TEST(StartFailure, EachCauseNamesTheAddressAndWhatToCheck) {
  struct Case {
    StartStep step;
    int reason;
    const char* says;
  };
  // The same code can read differently by step: a timeout on create says the server accepted but
  // did not answer, while on login it says it got no answer. The unlisted code 999 gets a fallback
  // for each step.
  const Case cases[] = {
      {StartStep::kCreate, LV_RC_TIMEOUT, "accepted the connection but did not answer within 10 seconds"},
      {StartStep::kLogin, LV_RC_TIMEOUT, "got no answer"},
      {StartStep::kCreate, LV_RC_UNABLE_TO_CONNECT, "Nothing accepts connections"},
      {StartStep::kCreate, LV_RC_CANT_RESOLVE_UNIVERSE_HOST, "host name"},
      {StartStep::kLogin, LV_RC_NO_SUCH_CITIZEN, "has no citizen number 42"},
      {StartStep::kLogin, LV_RC_INVALID_PASSWORD, "CORVANE_PRIVPW"},
      {StartStep::kLogin, LV_RC_IDENTITY_ALREADY_IN_USE, "already in"},
      {StartStep::kLogin, LV_RC_BOT_LIMIT_EXCEEDED, "as many bots"},
      {StartStep::kLogin, 999, "refused the login"},
      {StartStep::kCreate, 999, "Could not connect"},
  };
  for (const Case& c : cases) {
    // Failures carry the reason code, so the failing case can be told apart.
    SCOPED_TRACE(c.reason);
    // Citizen 42 passed here is what the "has no citizen number 42" case expects in its text.
    const std::string hint = StartFailureHint(c.step, c.reason, "uni.example:5670", 42);
    EXPECT_NE(hint.find("uni.example:5670"), std::string::npos) << hint;
    EXPECT_NE(hint.find(c.says), std::string::npos) << hint;
    EXPECT_EQ(hint.find('\n'), std::string::npos) << "one line under the message";
  }
}

}  // namespace
