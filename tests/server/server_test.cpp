// lvserver driven over loopback by clients that speak the protocol.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "lv.h"
#include "test_client.h"
#include "wire/message_catalog.h"

namespace lvs::test {
namespace {

using namespace lv::wire;

// Citizen 5 is Beta's caretaker with the eject right and a bot limit of 2, citizen 6 has no
// rights, citizen 7 is disabled and citizen 8 is Beta's public speaker.
const char *kConfig = R"(
[server]
universe = Testverse

[citizen 1]
name = Root
password = rootpass
admin = yes

[citizen 5]
name = Keeper
password = keeperpw
bot_limit = 2

[citizen 6]
name = Plain
password = plainpw

[citizen 7]
name = Sleeper
password = sleeperpw
enabled = no

[citizen 8]
name = Herald
password = heraldpw

[world Beta]
caretakers = 5
eject_right = 5
public_speaker_right = 8
title = Beta
)";

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_path_ = dir_.path() + "/messages.log";
    // The server writes its message log to log_path_, which ReadLog returns in full at the time of
    // the call.
    server_ = std::make_unique<TestServer>(kConfig, dir_.path() + "/data", log_path_);
    ASSERT_TRUE(server_->started()) << server_->error();
  }
  std::string ReadLog() {
    std::ifstream f(log_path_);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  TempDir dir_;
  std::string log_path_;
  std::unique_ptr<TestServer> server_;
};

// Skips MSG_SAY packets with other text and returns the first match, or nothing once a single wait
// runs out; each wait gets the full ms, so the total time can be longer while other lines keep
// arriving.
std::optional<lv::CLVPacket> WaitSayFrom(TestClient &c, const std::string &text, int ms = 5000) {
  for (;;) {
    auto p = c.Wait(MSG_SAY, ms);
    if (!p || p->GetString(var::kChatMessage) == text) return p;
  }
}

TEST_F(ServerTest, LoginRefusalsCarryTheirReasonCodes) {
  struct Case {
    const char *what;
    int32_t owner;
    const char *name;
    const char *password;
    int rc;
  } cases[] = {
      {"wrong password", 5, "Bot", "wrongpw", LV_RC_INVALID_PASSWORD},
      {"unknown citizen", 99, "Bot", "keeperpw", LV_RC_NO_SUCH_CITIZEN},
      {"disabled citizen", 7, "Bot", "sleeperpw", LV_RC_CITIZEN_DISABLED},
      {"owner out of range", 0, "Bot", "keeperpw", LV_RC_NUMBER_OUT_OF_RANGE},
      {"bracket in name", 5, "[Bot]", "keeperpw", LV_RC_NAME_CONTAINS_NONALPHANUMERIC_CHAR},
      {"name too long", 5, "ABCDEFGHIJKLMNOPQRSTU", "keeperpw", LV_RC_NAME_TOO_LONG},
      {"good", 5, "Bot", "keeperpw", 0},
  };
  for (const Case &c : cases) {
    TestClient u;
    ASSERT_TRUE(u.ConnectSecured(server_->port())) << c.what;
    // Starting from -1 means a refusal passes only if Login sets the session to 0; an untouched
    // session would fail the check.
    int32_t session = -1;
    EXPECT_EQ(u.Login(c.owner, c.name, c.password, &session), c.rc) << c.what;
    EXPECT_EQ(session != 0, c.rc == 0) << c.what;
  }
}

TEST_F(ServerTest, NameInUseAndBotLimitAreRefused) {
  TestClient a, b, c, d;
  ASSERT_TRUE(a.ConnectSecured(server_->port()));
  ASSERT_TRUE(b.ConnectSecured(server_->port()));
  ASSERT_TRUE(c.ConnectSecured(server_->port()));
  ASSERT_TRUE(d.ConnectSecured(server_->port()));
  EXPECT_EQ(a.Login(5, "One", "keeperpw"), 0);
  // A different citizen is refused "one" while "One" is in use, so the name check ignores case.
  EXPECT_EQ(b.Login(6, "one", "plainpw"), LV_RC_IDENTITY_ALREADY_IN_USE);
  EXPECT_EQ(c.Login(5, "Two", "keeperpw"), 0);
  // Citizen 5's bot_limit of 2 admits One and Two and refuses a third login.
  EXPECT_EQ(d.Login(5, "Three", "keeperpw"), LV_RC_BOT_LIMIT_EXCEEDED);
}

TEST_F(ServerTest, TicketsAreSingleUse) {
  TestClient u;
  ASSERT_TRUE(u.ConnectSecured(server_->port()));
  ASSERT_EQ(u.Login(5, "Bot", "keeperpw"), 0);
  uint16_t port = 0;
  std::string ticket;
  EXPECT_EQ(u.Lookup("Nowhere", &port, &ticket), LV_RC_NO_SUCH_WORLD);
  // The lowercase "beta" finds the world Beta, so world lookup also ignores case.
  ASSERT_EQ(u.Lookup("beta", &port, &ticket), 0);
  EXPECT_EQ(port, server_->world_port("Beta"));
  ASSERT_FALSE(ticket.empty());
  // An entry names the world, the ticket, the universe session and owner 5, and returns -1 when no
  // MSG_ENTER answer arrives.
  auto enter = [&](TestClient &w) {
    lv::CLVPacket e(MSG_ENTER);
    e.AddString(var::kWorldName, "Beta");
    e.AddData(var::kWorldTicket, ticket.data(), ticket.size());
    e.AddInt(var::kSession, u.session);
    e.AddInt(var::kLoginOwner, 5);
    w.Send(e);
    auto r = w.Wait(MSG_ENTER);
    return r ? r->GetInt(var::kReason) : -1;
  };
  TestClient w1, w2;
  ASSERT_TRUE(w1.ConnectSecured(port));
  EXPECT_EQ(enter(w1), 0);
  ASSERT_TRUE(w2.ConnectSecured(port));
  // The same ticket on a second connection is refused, so a ticket admits only once.
  EXPECT_EQ(enter(w2), LV_RC_IMPOSTER);
}

TEST_F(ServerTest, EntrySendsAttributesAndCapabilitiesFirst) {
  Visitor k;
  TestClient &u = k.universe;
  ASSERT_TRUE(u.ConnectSecured(server_->port()));
  ASSERT_EQ(u.Login(5, "Keeper", "keeperpw"), 0);
  uint16_t port = 0;
  std::string ticket;
  ASSERT_EQ(u.Lookup("Beta", &port, &ticket), 0);
  ASSERT_TRUE(k.world.ConnectSecured(port));
  // This entry sends only the ticket and session, without the world name or owner that
  // TicketsAreSingleUse adds.
  lv::CLVPacket e(MSG_ENTER);
  e.AddData(var::kWorldTicket, ticket.data(), ticket.size());
  e.AddInt(var::kSession, u.session);
  k.world.Send(e);
  ASSERT_TRUE(k.world.Wait(MSG_ENTER));
  auto &in = k.world.inbox();
  // inbox holds what arrived, in order, so the first two packets must be the attributes and then
  // the capabilities.
  ASSERT_GE(in.size(), 2u);
  EXPECT_EQ(in[0].type(), MSG_ATTRIBUTES);
  EXPECT_EQ(in[0].GetString(112), "Beta");
  EXPECT_EQ(in[1].type(), MSG_WORLD_CAPABILITIES);
  // Citizen 5 is a caretaker of Beta, so capability 1 reads "Y".
  EXPECT_EQ(in[1].GetString(1), "Y");  // caretaker
}

TEST_F(ServerTest, AvatarsSeeEachOtherAndChatTravelsWithItsType) {
  Visitor a, b, h;
  ASSERT_EQ(a.Join(*server_, 5, "Alpha", "keeperpw", "Beta"), 0);
  ASSERT_EQ(b.Join(*server_, 6, "Bravo", "plainpw", "Beta"), 0);
  auto add = a.world.Wait(MSG_AVATAR_ADD);
  ASSERT_TRUE(add);
  // Avatars of citizens appear to others with their names in brackets.
  EXPECT_EQ(add->GetString(var::kAvatarName), "[Bravo]");
  EXPECT_EQ(add->GetInt(var::kAvatarSession), b.session);

  lv::CLVPacket say(MSG_SAY);
  say.AddString(var::kChatMessage, "hello there");
  say.AddInt(var::kChatChannel, 1);
  b.world.Send(say);
  auto heard = WaitSayFrom(a.world, "hello there");
  ASSERT_TRUE(heard);
  EXPECT_EQ(heard->GetString(var::kAvatarName), "[Bravo]");
  EXPECT_EQ(heard->GetInt(var::kAvatarSession), b.session);
  // Said chat arrives with type 0, a whisper with type 2 and a public speaker's line with type 1.
  EXPECT_EQ(heard->GetInt(var::kChatType), 0);

  lv::CLVPacket whisper(MSG_WHISPER);
  whisper.AddInt(var::kAvatarSession, b.session);
  whisper.AddString(var::kChatMessage, "psst");
  a.world.Send(whisper);
  auto w = WaitSayFrom(b.world, "psst");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->GetInt(var::kChatType), 2);

  // A public speaker's chat arrives as broadcast; nobody hears an echo of
  // their own line.
  ASSERT_EQ(h.Join(*server_, 8, "Herald", "heraldpw", "Beta"), 0);
  lv::CLVPacket news(MSG_SAY);
  news.AddString(var::kChatMessage, "news");
  h.world.Send(news);
  auto n = WaitSayFrom(a.world, "news");
  ASSERT_TRUE(n);
  EXPECT_EQ(n->GetInt(var::kChatType), 1);
  // Short waits prove absence: the herald gets no echo of its own line, and b never hears its own
  // hello.
  EXPECT_FALSE(WaitSayFrom(h.world, "news", 300));
  EXPECT_FALSE(WaitSayFrom(b.world, "hello there", 300));

  // Leaving shows as a delete to those who saw the avatar.
  a.world.Discard(MSG_AVATAR_DELETE);
  // Closing b's world connection, with no other request, is enough to remove its avatar for a.
  b.world.Close();
  auto gone = a.world.Wait(MSG_AVATAR_DELETE);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->GetInt(var::kAvatarSession), b.session);
}

TEST_F(ServerTest, OnlyCaretakersChangeWorldSettings) {
  Visitor keeper, plain;
  ASSERT_EQ(keeper.Join(*server_, 5, "Keeper", "keeperpw", "Beta"), 0);
  ASSERT_EQ(plain.Join(*server_, 6, "Plain", "plainpw", "Beta"), 0);
  // Both drop the attributes sent at entry, so any MSG_ATTRIBUTES waited on below must come from a
  // change.
  keeper.world.Discard(MSG_ATTRIBUTES);
  plain.world.Discard(MSG_ATTRIBUTES);
  auto change = [](const char *title) {
    lv::CLVPacket p(MSG_ATTRIBUTES_CHANGE);
    p.AddString(112, title);
    return p;
  };
  // The plain citizen's change is sent first, so a refusal that still broadcast would be seen
  // before the caretaker's.
  lv::CLVPacket refused = change("Hijacked");
  plain.world.Send(refused);
  lv::CLVPacket allowed = change("Renamed");
  keeper.world.Send(allowed);
  // Both see the caretaker's change, and only that one.
  for (TestClient *c : {&keeper.world, &plain.world}) {
    auto a = c->Wait(MSG_ATTRIBUTES);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetString(112), "Renamed");
    // A second attributes message within 300 ms would mean the refused change was also sent out.
    EXPECT_FALSE(c->Wait(MSG_ATTRIBUTES, 300));
  }
}

TEST_F(ServerTest, EjectNeedsTheRightAndKeepsTheTargetOut) {
  Visitor keeper, plain;
  ASSERT_EQ(keeper.Join(*server_, 5, "Keeper", "keeperpw", "Beta"), 0);
  ASSERT_EQ(plain.Join(*server_, 6, "Plain", "plainpw", "Beta"), 0);
  auto eject = [](int32_t session) {
    lv::CLVPacket p(MSG_EJECTION);
    p.AddInt(var::kEjectDuration, 600);
    p.AddInt(var::kSession, session);
    return p;
  };
  // Citizen 6 has no eject right in Beta, so this ejection of the keeper must do nothing.
  lv::CLVPacket refused = eject(keeper.session);
  plain.world.Send(refused);
  // The keeper is still there: it still hears the plain citizen.
  lv::CLVPacket say(MSG_SAY);
  say.AddString(var::kChatMessage, "still here?");
  plain.world.Send(say);
  ASSERT_TRUE(WaitSayFrom(keeper.world, "still here?"));
  // A disconnect can only follow the refused ejection, since the say above already arrived after
  // it.
  EXPECT_FALSE(keeper.world.Wait(MSG_WORLD_DISCONNECT, 200));

  // Citizen 5 holds the eject right; 600 is the duration that keeps plain out for the re-entry
  // below.
  lv::CLVPacket allowed = eject(plain.session);
  keeper.world.Send(allowed);
  auto d = plain.world.Wait(MSG_WORLD_DISCONNECT);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->GetInt(var::kDisconnectReason), LV_RC_EJECTED);
  EXPECT_TRUE(plain.world.WaitClosed());
  auto gone = keeper.world.Wait(MSG_AVATAR_DELETE);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->GetInt(var::kAvatarSession), plain.session);

  // Entering again within the duration is refused.
  uint16_t port = 0;
  std::string ticket;
  // The universe connection survives the ejection, so plain can still get a new ticket; only the
  // world refuses it.
  ASSERT_EQ(plain.universe.Lookup("Beta", &port, &ticket), 0);
  TestClient again;
  ASSERT_TRUE(again.ConnectSecured(port));
  lv::CLVPacket e(MSG_ENTER);
  e.AddData(var::kWorldTicket, ticket.data(), ticket.size());
  e.AddInt(var::kSession, plain.session);
  again.Send(e);
  auto r = again.Wait(MSG_ENTER);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->GetInt(var::kReason), LV_RC_EJECTED);
}

TEST_F(ServerTest, GarbageDropsOnlyTheClientThatSentIt) {
  Visitor a, b;
  ASSERT_EQ(a.Join(*server_, 5, "Alpha", "keeperpw", "Beta"), 0);
  ASSERT_EQ(b.Join(*server_, 6, "Bravo", "plainpw", "Beta"), 0);
  const uint16_t world = server_->world_port("Beta");

  std::mt19937 rng(42);
  std::vector<uint8_t> noise(4096);
  // The fixed seed makes the noise the same on every run.
  for (auto &x : noise) x = static_cast<uint8_t>(rng());
  lv::CLVPacket login(MSG_LOGIN);
  login.AddInt(var::kLoginOwner, 5);
  // The login is serialized by hand so it can be sent as raw bytes on a connection that skipped
  // the key exchange.
  std::vector<uint8_t> plain_login(login.Size());
  size_t plain_len = 0;
  ASSERT_TRUE(login.Serialize(plain_login.data(), plain_login.size(), &plain_len));
  const uint8_t bad_header[16] = {0, 4, 0, 0, 0, 47, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

  struct Case {
    const char *what;
    uint16_t port;
    bool secure;
    std::function<void(TestClient &)> send;
  } cases[] = {
      {"random bytes", world, false, [&](TestClient &c) { c.SendRaw(noise.data(), noise.size()); }},
      {"random bytes after the key exchange", server_->port(), true,
       [&](TestClient &c) { c.SendRaw(noise.data(), noise.size()); }},
      {"request before the key exchange", server_->port(), false,
       [&](TestClient &c) { c.SendRaw(plain_login.data(), plain_len); }},
      {"frame shorter than its header", world, false, [&](TestClient &c) { c.SendRaw(bad_header, sizeof bad_header); }},
      {"oversized variable", server_->port(), true,
       [&](TestClient &c) {
         // A 70000-byte name, added with AddLargeData, makes the oversized variable.
         std::vector<uint8_t> big(70000, 'x');
         lv::CLVPacket p(MSG_CITIZEN_BY_NAME);
         p.AddLargeData(var::kCitizenName, big.data(), big.size());
         c.Send(p);
       }},
      {"world request before entry", world, true,
       [&](TestClient &c) {
         lv::CLVPacket p(MSG_SAY);
         p.AddString(var::kChatMessage, "sneaky");
         c.Send(p);
       }},
  };
  // Each case uses a new client that must be closed by the server; a line from a to b afterwards
  // shows the world still serves the others.
  for (Case &c : cases) {
    TestClient bad;
    ASSERT_TRUE(c.secure ? bad.ConnectSecured(c.port) : bad.Connect(c.port)) << c.what;
    c.send(bad);
    EXPECT_TRUE(bad.WaitClosed()) << c.what;
    // Each case's line has its own text, so a line left over from an earlier case cannot match.
    const std::string line = std::string("after ") + c.what;
    lv::CLVPacket say(MSG_SAY);
    say.AddString(var::kChatMessage, line);
    a.world.Send(say);
    EXPECT_TRUE(WaitSayFrom(b.world, line)) << c.what;
  }
  EXPECT_FALSE(a.world.closed());
  EXPECT_FALSE(b.world.closed());
}

TEST_F(ServerTest, LogShowsMessagesButNoSecrets) {
  Visitor a, b;
  ASSERT_EQ(a.Join(*server_, 5, "Alpha", "keeperpw", "Beta"), 0);
  ASSERT_EQ(b.Join(*server_, 6, "Bravo", "plainpw", "Beta"), 0);
  // An object password travels among the world's attributes as data, by its
  // slot in both the change and the attributes send.
  const IndexedAttribute *password = FindByAttribute(WorldAttributes(), LV_WORLD_OBJECT_PASSWORD);
  ASSERT_NE(password, nullptr);
  lv::CLVPacket change(MSG_ATTRIBUTES_CHANGE);
  change.AddData(password->index, "objsecret", 9);
  a.world.Send(change);
  lv::CLVPacket send(MSG_WORLD_ATTRIBUTES_SEND);
  // In the attributes send the password goes one slot above its index in the change.
  send.AddData(static_cast<uint16_t>(password->index + 1), "objsecret", 9);
  a.world.Send(send);
  // The world handles a connection's packets in order: once the line is
  // heard, everything sent before it is in the log.
  lv::CLVPacket say(MSG_SAY);
  say.AddString(var::kChatMessage, "logged line");
  a.world.Send(say);
  ASSERT_TRUE(WaitSayFrom(b.world, "logged line"));
  // A round trip on the universe connection, like the say above, so the login is in the log before
  // it is read.
  lv::CLVPacket lookup(MSG_WORLD_LOOKUP);
  lookup.AddString(var::kWorldName, "Beta");
  a.universe.Send(lookup);
  ASSERT_TRUE(a.universe.Wait(MSG_WORLD_LOOKUP));
  const std::string log = ReadLog();
  EXPECT_NE(log.find("in c1 U MSG_LOGIN(47)"), std::string::npos) << log;
  // Variables 101 and 190 must appear only masked as ***.
  EXPECT_NE(log.find("101=***"), std::string::npos);
  EXPECT_NE(log.find("190=***"), std::string::npos);
  EXPECT_NE(log.find("MSG_SAY(48) 102=\"logged line\""), std::string::npos);
  // Neither the password nor its digest may show up anywhere in the log.
  EXPECT_EQ(log.find(lv::PasswordDigest("keeperpw")), std::string::npos);
  EXPECT_EQ(log.find("keeperpw"), std::string::npos);
  EXPECT_NE(log.find("MSG_ATTRIBUTES_CHANGE"), std::string::npos) << log;
  EXPECT_EQ(log.find("objsecret"), std::string::npos) << log;
  EXPECT_EQ(log.find("6f626a736563726574"), std::string::npos) << log;  // nor as data
}

}  // namespace
}  // namespace lvs::test
