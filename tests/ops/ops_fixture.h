// A shared lvserver for the operation tests and helpers to log in and enter.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "net/lvserver_process.h"

namespace lvops {

// Beta has citizen 2 as its caretaker and lets anyone build, which the permission tests rely on.
// The passwords in Password below must match these entries.
inline const char *kConfig = R"(
[server]
heartbeat = 30

[citizen 1]
name = Root
password = root-secret

[citizen 2]
name = Alice
password = alice-secret

[citizen 3]
name = Bob
password = bob-secret

[citizen 5]
name = Eve
password = eve-secret

[citizen 6]
name = Finn
password = finn-secret

[world Beta]
caretakers = 2
build_right = *
eject_right = 2
sight = 0

[world Relic]
caretakers = 2
build_number = 72
sight = 0
)";

// One lvserver process is shared by every test in a suite, while the library is initialised and
// shut down around each test.
class OpsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new lvtest::LvServerProcess(kConfig);
    // If the server cannot start, the suite stops here and the start line is printed.
    ASSERT_TRUE(server_->Start()) << server_->startLine();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    // The codepage is set before lv_init, so strings pass as UTF-8.
    lv_string_set_MBCS_codepage(LV_CODEPAGE_UTF8);
    ASSERT_EQ(lv_init(LV_BUILD), 0);
  }
  void TearDown() override { lv_term(); }

  // Any citizen number not listed falls through to the last password.
  static const char *Password(int citizen) {
    switch (citizen) {
      case 1: return "root-secret";
      case 2: return "alice-secret";
      case 3: return "bob-secret";
      case 5: return "eve-secret";
      default: return "finn-secret";
    }
  }

  // Creates an instance logged in as a bot of `citizen`; it becomes current.
  lv_handle Login(int citizen, const char *name) {
    lv_handle h = nullptr;
    EXPECT_EQ(lvtest::CreateAndLogin(server_->port(), citizen, Password(citizen), name, &h), 0) << name;
    return h;
  }
  // Each call makes its instance current. After entering, the state change places the avatar in
  // the world, and world operations depend on that.
  lv_handle Enter(int citizen, const char *name, const char *world = "Beta") {
    lv_handle h = Login(citizen, name);
    EXPECT_EQ(lv_enter(world), 0) << name;
    EXPECT_EQ(lv_state_change(), 0);
    return h;
  }

  static lvtest::LvServerProcess *server_;
};

// The inline definition lets every test file that includes the header share a single pointer.
inline lvtest::LvServerProcess *OpsTest::server_ = nullptr;

}  // namespace lvops
