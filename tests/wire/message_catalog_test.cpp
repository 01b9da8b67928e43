/*
 * Checks the message catalogue against fixed expectations: the message and variable tables, their
 * lookups by number and by name, and the variable layouts each message has when sent and when
 * received on each connection kind. Most tests walk Messages() or Variables() and compare what
 * FindMessage, FindVariable and FindReceived return with the table entries themselves, so each
 * lookup must hand back a pointer into the same table. Other tests pin exact layouts by rendering
 * them as strings of ids. The IndexedAttributes tests check the universe, world and capability
 * attribute families slot by slot.
 */
#include "wire/message_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <set>
#include <string>

#include "lv.h"

namespace lv::wire {
namespace {

// "68=132 67=3 97": ids in order, fixed values after '='.
std::string Render(std::span<const VarRef> vars) {
  // Ids are joined by single spaces, and a value is shown only for a fixed entry. An empty list
  // renders as an empty string, as the MSG_HELLO case expects.
  std::string out;
  for (const VarRef &v : vars) {
    if (!out.empty()) out += ' ';
    out += std::to_string(v.id);
    if (v.fixed) out += '=' + std::to_string(v.value);
  }
  return out;
}

const MessageInfo &Message(std::uint16_t type) {
  const MessageInfo *message = FindMessage(type);
  EXPECT_NE(message, nullptr) << type;
  // An unknown type fails the test but returns a static, value-initialised MessageInfo so that the
  // caller can go on. Its name is null, which the received-layout trace allows for.
  static const MessageInfo kEmpty{};
  return message ? *message : kEmpty;
}

// Every variable list of the catalogue, with a label for failure messages.
template <typename Fn>
void ForEachLayout(Fn fn) {
  // Hands fn every sent variant and every received layout of each message, the latter labelled by
  // connection number, and finally the object payload list.
  for (const MessageInfo &m : Messages()) {
    for (const SentLayout &s : m.sent) fn(std::string(m.name) + " sent", s.vars);
    for (const ReceivedLayout &r : m.received) {
      fn(std::string(m.name) + " received on " + std::to_string(int(r.connection)), r.vars);
    }
  }
  fn("object payload", ObjectPayloadVariables());
}

TEST(MessageCatalog, CountsOfMessagesAndVariables) {
  EXPECT_EQ(Messages().size(), 146u);
  EXPECT_EQ(Variables().size(), 283u);

  int sentOnly = 0, receivedOnly = 0, both = 0;
  int universe = 0, world = 0, transfer = 0, voice = 0;
  // A message counts as received when any connection bit is set. The three shares add up to 146,
  // so every message is sent, received or both. The per-connection counts add up to 121, against
  // 102 received messages, so some messages are received on more than one connection.
  for (const MessageInfo &m : Messages()) {
    bool received = m.receivedOn != 0;
    sentOnly += m.SentByClient() && !received;
    receivedOnly += !m.SentByClient() && received;
    both += m.SentByClient() && received;
    universe += m.ReceivedOn(ConnectionKind::Universe);
    world += m.ReceivedOn(ConnectionKind::World);
    transfer += m.ReceivedOn(ConnectionKind::Transfer);
    voice += m.ReceivedOn(ConnectionKind::Voice);
  }
  EXPECT_EQ(sentOnly, 44);
  EXPECT_EQ(receivedOnly, 44);
  EXPECT_EQ(both, 58);
  EXPECT_EQ(universe, 34);
  EXPECT_EQ(world, 75);
  EXPECT_EQ(transfer, 6);
  EXPECT_EQ(voice, 6);
}

TEST(MessageCatalog, NumbersAndNamesAreUniqueAndLookupsAgree) {
  std::set<std::string> names;
  int previous = -1;
  for (const MessageInfo &m : Messages()) {
    // Types strictly increase, so the table is sorted and has no duplicate numbers. rfind from
    // position 0 tests for the MSG_ prefix.
    EXPECT_GT(int(m.type), previous) << m.name << " out of order";
    previous = m.type;
    // No type exceeds 271, although 271 itself is absent, as the next test checks.
    EXPECT_LE(m.type, 271) << m.name;
    EXPECT_TRUE(names.insert(m.name).second) << "duplicate " << m.name;
    EXPECT_EQ(std::string(m.name).rfind("MSG_", 0), 0u) << m.name;
    EXPECT_EQ(FindMessage(m.type), &m);
    EXPECT_EQ(FindMessage(std::string_view(m.name)), &m);
  }
}

TEST(MessageCatalog, UnknownNumbersAndNamesAreNotFound) {
  // These are gaps inside the numbered range as well as values past it.
  for (int type : {0, 3, 4, 32, 33, 38, 63, 64, 99, 100, 102, 121, 212, 216, 271, 272, 0xFFFF}) {
    EXPECT_EQ(FindMessage(std::uint16_t(type)), nullptr) << type;
  }
  // Name lookup is exact, so a lower-case name, a trailing space or a missing prefix all miss.
  for (const char *name : {"", "MSG_", "msg_say", "MSG_SAY ", "SAY", "MSG_NOISE_"}) {
    EXPECT_EQ(FindMessage(std::string_view(name)), nullptr) << name;
  }
  // 61440 and 61442 bracket the variable 61441, which the type test below finds.
  for (int id : {2, 3, 5, 89, 98, 400, 61440, 61442, 0xFFFF}) {
    EXPECT_EQ(FindVariable(std::uint16_t(id)), nullptr) << id;
  }
}

TEST(MessageCatalog, VariablesAreSortedUniqueAndTyped) {
  std::set<std::string> names;
  int previous = -1;
  for (const VariableInfo &v : Variables()) {
    // Ids strictly increase, so the variable table is sorted and has no duplicate ids.
    EXPECT_GT(int(v.id), previous) << v.name;
    previous = v.id;
    EXPECT_TRUE(names.insert(v.name).second) << "duplicate name " << v.name;
    // The primary type must be one of the types the variable allows.
    EXPECT_TRUE(HasType(v.types, v.primaryType)) << v.name;
    // The catalogue only uses the five short-form types.
    EXPECT_EQ(v.types & ~(TypeBit(CatalogType::Byte) | TypeBit(CatalogType::Int) |
                          TypeBit(CatalogType::Float) | TypeBit(CatalogType::String) |
                          TypeBit(CatalogType::Data)),
              0)
        << v.name;
    EXPECT_EQ(FindVariable(v.id), &v);
  }
}

struct VariableCase {
  std::uint16_t id;
  TypeSet types;
};

TEST(MessageCatalog, VariableTypes) {
  constexpr TypeSet kByte = TypeBit(CatalogType::Byte), kInt = TypeBit(CatalogType::Int),
                    kFloat = TypeBit(CatalogType::Float), kString = TypeBit(CatalogType::String),
                    kData = TypeBit(CatalogType::Data);
  // Some variables accept several types, so the whole set is compared, not just the primary type.
  const VariableCase cases[] = {
      {0, kInt},                   {29, kString},         {45, kByte},
      {50, kByte | kInt},          {80, kData},           {121, kInt},
      {153, kByte | kInt},         {154, kData | kInt},   {165, kData | kInt | kByte},
      {190, kData},                {292, kFloat},         {376, kInt},
      {399, kInt},                 {61441, kInt},
  };
  for (const VariableCase &c : cases) {
    const VariableInfo *v = FindVariable(c.id);
    ASSERT_NE(v, nullptr) << c.id;
    EXPECT_EQ(v->types, c.types) << c.id;
  }
}

TEST(MessageCatalog, LayoutsUseKnownVariablesOnceWithTheirTypes) {
  ForEachLayout([](const std::string &label, std::span<const VarRef> vars) {
    std::set<int> seen;
    for (const VarRef &v : vars) {
      const VariableInfo *info = FindVariable(v.id);
      ASSERT_NE(info, nullptr) << label << ": unknown variable " << v.id;
      // Each reference in a layout carries its variable's full type set, and no layout names one
      // variable twice.
      EXPECT_EQ(v.types, info->types) << label << ": " << v.id;
      EXPECT_TRUE(seen.insert(v.id).second) << label << ": " << v.id << " twice";
    }
  });
}

TEST(MessageCatalog, ReceivedLayoutsMatchTheirConnections) {
  const ConnectionKind kinds[] = {ConnectionKind::Universe, ConnectionKind::World,
                                  ConnectionKind::Transfer, ConnectionKind::Voice};
  for (const MessageInfo &m : Messages()) {
    // There is one received layout per connection bit: the number of layouts equals the number of
    // bits set in receivedOn, and no bit lies outside kAllConnections.
    EXPECT_EQ(m.received.size(), std::size_t(std::popcount(unsigned(m.receivedOn)))) << m.name;
    EXPECT_EQ(m.receivedOn & ~kAllConnections, 0) << m.name;
    for (ConnectionKind kind : kinds) {
      const ReceivedLayout *layout = FindReceived(m, kind);
      // FindReceived finds a layout exactly when the bit for that connection is set, and that
      // layout records the same connection.
      EXPECT_EQ(layout != nullptr, m.ReceivedOn(kind)) << m.name << " on " << int(kind);
      if (layout) {
        EXPECT_EQ(layout->connection, kind);
      }
    }
  }
}

// The packet handler only looks at these ranges once the ciphers are on; a
// catalogue row outside them could never be dispatched.
TEST(MessageCatalog, HandledTypesLieInTheDispatchRanges) {
  for (const MessageInfo &m : Messages()) {
    // These four messages must be received on every connection kind and are exempt from the range
    // checks.
    if (m.type == MSG_KEY_OFFER || m.type == MSG_KEY_SEED || m.type == MSG_HEARTBEAT ||
        m.type == MSG_GREETING) {
      EXPECT_EQ(m.receivedOn, kAllConnections) << m.name;
      continue;
    }
    // A message received on several connections must lie in the range of each of them.
    if (m.ReceivedOn(ConnectionKind::World)) {
      EXPECT_TRUE(m.type >= 5 && m.type <= 212) << m.name;
    }
    if (m.ReceivedOn(ConnectionKind::Universe)) {
      EXPECT_TRUE(m.type >= 6 && m.type <= 216) << m.name;
    }
    if (m.ReceivedOn(ConnectionKind::Transfer)) {
      EXPECT_TRUE(m.type >= 172 && m.type <= 188) << m.name;
    }
    if (m.ReceivedOn(ConnectionKind::Voice)) {
      EXPECT_TRUE(m.type == MSG_VOIP_DATA || m.type == MSG_VOIP_LOGIN) << m.name;
    }
  }
}

TEST(MessageCatalog, HeaderVersionOfSentMessages) {
  for (const MessageInfo &m : Messages()) {
    // Messages the client never sends keep version 0. MSG_HELLO uses 1, the two key messages use
    // 3, and every other sent message uses 4.
    int expected = !m.SentByClient()                                   ? 0
                   : m.type == MSG_HELLO                               ? 1
                   : m.type == MSG_KEY_OFFER || m.type == MSG_KEY_SEED ? 3
                                                                       : 4;
    EXPECT_EQ(m.sendVersion, expected) << m.name;
  }
}

struct SentCase {
  std::uint16_t type;
  const char *name;
  std::size_t variant;
  const char *vars;
  Tail tail;
  const char *operations;
};

TEST(MessageCatalog, SentLayouts) {
  // variant indexes m.sent, and vars uses the Render form, so 68=132 marks a fixed value.
  // operations may be empty or list several comma-separated names.
  const SentCase cases[] = {
      {1, "MSG_KEY_OFFER", 0, "80", Tail::None, ""},
      {7, "MSG_ATTRIBUTES_CHANGE", 0, "", Tail::UniverseAttributes, "lv_universe_attributes_change"},
      {7, "MSG_ATTRIBUTES_CHANGE", 1, "", Tail::WorldAttributes, "lv_world_attributes_change"},
      {21, "MSG_CITIZEN_ADD", 0, "59 58 60 53 55 373 50 54=1 302 226 227=1 56 57 63 301",
       Tail::None, "lv_citizen_add"},
      {35, "MSG_ENTER", 0, "88 190 140 97 200 262 6", Tail::None, ""},
      {36, "MSG_HELLO", 0, "", Tail::None, ""},
      {47, "MSG_LOGIN", 0, "68=132 67=3 97 211=393223 96 95 94 101 6", Tail::None, ""},
      {48, "MSG_SAY", 0, "102 376=1 394", Tail::None, "lv_say"},
      {48, "MSG_SAY", 1, "102 376 394 395", Tail::None, "lv_say_channel"},
      {49, "MSG_OBJECT_ADD", 0, "109 115 116 118 117 114 113 303", Tail::ObjectPayload,
       "lv_object_add"},
      {53, "MSG_DELETE_ALL_OBJECTS", 0, "", Tail::None, "lv_delete_all_objects"},
      {57, "MSG_QUERY", 0, "122 123", Tail::QueryGrid3x3, "lv_query"},
      {58, "MSG_QUERY_5X5", 0, "122 123", Tail::QueryGrid5x5, "lv_query_5x5"},
      {62, "MSG_ADMIN_LOGIN", 0, "119 68=132 67=3", Tail::None, ""},
      {65, "MSG_ADMIN_WORLD_ADD", 1, "128 280", Tail::None, "lv_server_world_instance_add"},
      {67, "MSG_ADMIN_WORLD_DELETE", 0, "128 280=0", Tail::None, "lv_server_world_delete"},
      {74, "MSG_STATE_CHANGE", 0, "36 37 39 38 30 34 28 349 33", Tail::None, "lv_state_change"},
      {85, "MSG_TERRAIN_LOAD_NODE", 0, "160 161 158 159 163 153 164 154 165", Tail::None,
       "lv_terrain_load_node"},
      {108, "MSG_WORLD_ATTRIBUTES_SEND", 0, "0", Tail::WorldAttributesAfterSession,
       "lv_world_attributes_send"},
      {113, "MSG_EJECTION_ADD", 1, "215 216 218 219", Tail::None, "lv_world_ejection_add"},
      {146, "MSG_MOVER_SET_POSITION", 0, "244=1 245 248 249 250 251 252 253", Tail::None,
       "lv_mover_set_position"},
      {153, "MSG_EVENT_MASK", 0, "262", Tail::None,
       "lv_event_set, lv_instance_event_set, lv_server_admin"},
      {172, "MSG_XFER_LOGIN", 0, "305 140 97 6 68=132 67=3 96", Tail::None, ""},
      {189, "MSG_OBJECT_ADD_SESSION", 0, "109 106 115 116 118 117 114 113 140 303",
       Tail::ObjectPayload, "lv_object_add_session"},
      {190, "MSG_OBJECT_DELETE_SESSION", 0, "225 140 109 115 118 303", Tail::None,
       "lv_object_delete_session"},
      {211, "MSG_LISTEN", 0, "376", Tail::None, "lv_listen"},
  };
  for (const SentCase &c : cases) {
    SCOPED_TRACE(c.name);
    const MessageInfo &m = Message(c.type);
    EXPECT_STREQ(m.name, c.name);
    // Message reports an unknown type as a failure, and ASSERT_LT stops the case before it indexes
    // past the variants.
    ASSERT_LT(c.variant, m.sent.size());
    const SentLayout &layout = m.sent[c.variant];
    EXPECT_EQ(Render(layout.vars), c.vars);
    EXPECT_EQ(layout.tail, c.tail);
    EXPECT_STREQ(layout.operations, c.operations);
  }
  // MSG_SAY has exactly the two variants listed, and MSG_EVENT_MASK has one, even though it names
  // three operations.
  EXPECT_EQ(Message(MSG_SAY).sent.size(), 2u);
  EXPECT_EQ(Message(MSG_EVENT_MASK).sent.size(), 1u);
}

struct ReceivedCase {
  std::uint16_t type;
  ConnectionKind connection;
  const char *vars;
  Tail tail;
};

TEST(MessageCatalog, ReceivedLayouts) {
  using enum ConnectionKind;
  // One message can have a different layout per connection, as the MSG_EJECTION rows show: on
  // World it starts with 215, on Universe it does not.
  const ReceivedCase cases[] = {
      {MSG_KEY_SEED, Voice, "80", Tail::None},
      {MSG_ATTRIBUTES, Universe, "", Tail::UniverseAttributes},
      {MSG_ATTRIBUTES, World, "61441", Tail::WorldAttributes},
      {MSG_WORLD_CAPABILITIES, World, "", Tail::WorldCapabilities},
      {MSG_CELL_END, World, "", Tail::None},
      {MSG_CITIZEN_INFO, Universe,
       "59 58 64 60 375 53 52 61 56 55 373 57 63 26 51 50 54 302 301 226 227 232 231 396 121",
       Tail::None},
      {MSG_LOGIN, Universe, "121 59 50 302 62 301 226 227 373 140 58 99 396", Tail::None},
      {MSG_SAY, World, "102 29 32 27 103 376", Tail::None},
      {MSG_OBJECT_ADD, World, "140 48 49 124", Tail::CellObject},
      {MSG_OBJECT_RESULT, World, "109 225 303 48 49 121", Tail::None},
      {MSG_VOIP_DATA, Voice, "16", Tail::None},
      {MSG_VOIP_DATA, World, "16", Tail::None},
      {MSG_WORLD_LOOKUP, Universe, "121 88 188 191 190", Tail::None},
      {MSG_GREETING, Transfer, "", Tail::None},
      {MSG_EJECTION, Universe, "216 219 217 218 121", Tail::None},
      {MSG_EJECTION, World, "215 216 219 217 218 121", Tail::None},
      {MSG_WORLD_DISCONNECT, World, "221", Tail::None},
      {MSG_XFER_WORLD, Transfer, "140 88 329", Tail::None},
      {MSG_REPLY_215, Universe, "59 140 377", Tail::None},
  };
  for (const ReceivedCase &c : cases) {
    const MessageInfo &m = Message(c.type);
    // m.name is null when Message fell back to its empty entry.
    SCOPED_TRACE(std::string(m.name ? m.name : "?") + " on " + std::to_string(int(c.connection)));
    const ReceivedLayout *layout = FindReceived(m, c.connection);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(Render(layout->vars), c.vars);
    EXPECT_EQ(layout->tail, c.tail);
  }
}

TEST(MessageCatalog, MessagesIgnoredOnOtherConnections) {
  // A catalogued message that is not received on a connection yields null there. A message the
  // client only sends has receivedOn 0 and no received layouts.
  EXPECT_EQ(FindReceived(Message(MSG_SAY), ConnectionKind::Universe), nullptr);
  EXPECT_EQ(FindReceived(Message(MSG_TELEGRAM), ConnectionKind::World), nullptr);
  EXPECT_EQ(FindReceived(Message(MSG_XFER_LOGIN), ConnectionKind::Universe), nullptr);
  EXPECT_EQ(Message(MSG_ATTRIBUTES_CHANGE).receivedOn, 0);
  EXPECT_TRUE(Message(MSG_ATTRIBUTES_CHANGE).received.empty());
  EXPECT_FALSE(Message(MSG_PROBE).SentByClient());
  EXPECT_TRUE(Message(MSG_PROBE_REPLY).SentByClient());
}

TEST(MessageCatalog, ObjectPayloadAndCellObjectVariables) {
  EXPECT_EQ(Render(ObjectPayloadVariables()), "223 104 108 107 224");
  EXPECT_EQ(Render(CellObjectVariables()),
            "48 49 115 118 225 109 106 105 116 117 114 113 222 108 107 104 223 224");
  // Everything an object add can carry is a known object variable.
  for (const VarRef &v : ObjectPayloadVariables()) {
    auto cell = CellObjectVariables();
    EXPECT_TRUE(std::any_of(cell.begin(), cell.end(), [&](const VarRef &c) { return c.id == v.id; }))
        << v.id;
  }
  // The MSG_MOVER_LINKS layout on World is 244 and 245 followed by the full cell object list.
  EXPECT_EQ(Render(FindReceived(Message(MSG_MOVER_LINKS), ConnectionKind::World)->vars),
            "244 245 " + Render(CellObjectVariables()));
}

TEST(IndexedAttributes, UniverseFamily) {
  auto family = UniverseAttributes();
  // The last index, 33, equals kUniverseAttributeSlots - 1, so there are 34 slots. With 31
  // entries, three slots are unused, namely 19 to 21.
  EXPECT_EQ(family.size(), 31u);
  EXPECT_EQ(family.back().index, kUniverseAttributeSlots - 1);
  for (int unused : {19, 20, 21}) EXPECT_EQ(FindByIndex(family, unused), nullptr) << unused;
  EXPECT_EQ(FindByIndex(family, 34), nullptr);
  EXPECT_EQ(FindByIndex(family, -1), nullptr);
  EXPECT_EQ(FindByIndex(family, 0)->attribute, LV_UNIVERSE_ALLOW_TOURISTS);
  EXPECT_EQ(FindByIndex(family, 18)->attribute, LV_UNIVERSE_NOTEPAD_URL);
  EXPECT_EQ(FindByIndex(family, 22)->attribute, LV_UNIVERSE_CAV_PATH);
  EXPECT_EQ(FindByIndex(family, 33)->attribute, LV_UNIVERSE_IMMIGRATE_URL);
  EXPECT_EQ(FindByAttribute(family, LV_UNIVERSE_NAME)->index, 29);
  // Lookup by attribute stays within its family, so a world attribute is not found among the
  // universe ones.
  EXPECT_EQ(FindByAttribute(family, LV_WORLD_NAME), nullptr);
}

TEST(IndexedAttributes, WorldFamily) {
  auto family = WorldAttributes();
  // The world family fills every slot, and each entry's index equals its position.
  ASSERT_EQ(family.size(), std::size_t(kWorldAttributeSlots));
  std::set<int> leftOut;
  for (std::size_t i = 0; i < family.size(); ++i) {
    EXPECT_EQ(family[i].index, i);
    if (!family[i].inWorldAttributesSend) leftOut.insert(int(i));
  }
  std::set<int> expected = {15, 16, 17, 38, 42, 43, 46, 48, 71, 73, 74, 78, 82, 105, 106, 107,
                            111, 113, 148, 153, 155, 173, 174, 175, 176, 177, 178};
  EXPECT_EQ(leftOut, expected);
  // 27 slots have inWorldAttributesSend unset, leaving 185 of the 212 slots.
  EXPECT_EQ(family.size() - leftOut.size(), 185u);

  EXPECT_EQ(family[0].attribute, LV_WORLD_ALLOW_3_AXIS_ROTATION);
  EXPECT_EQ(family[65].attribute, LV_WORLD_LIGHT_RED);
  EXPECT_STREQ(family[65].name, "LV_WORLD_LIGHT_RED");
  EXPECT_EQ(family[53].attribute, LV_WORLD_FOG_MINUMUM);
  EXPECT_EQ(family[112].attribute, LV_WORLD_TITLE);
  EXPECT_EQ(family[211].attribute, LV_WORLD_DISABLE_BALLOONS);
  EXPECT_EQ(FindByAttribute(family, LV_WORLD_FOG_ENABLED)->index, 50);
}

TEST(IndexedAttributes, CapabilityFamily) {
  auto family = WorldCapabilities();
  ASSERT_EQ(family.size(), std::size_t(kWorldCapabilitySlots));
  EXPECT_EQ(family[0].attribute, LV_WORLD_BUILD_CAPABILITY);
  EXPECT_EQ(family[1].attribute, LV_WORLD_CARETAKER_CAPABILITY);
  EXPECT_EQ(family[6].attribute, LV_WORLD_OWNER_CAPABILITY);
  // The capability family is dense too: each index equals its position.
  for (std::size_t i = 0; i < family.size(); ++i) EXPECT_EQ(family[i].index, i);
}

TEST(IndexedAttributes, OnlyObjectPasswordsTravelAsData) {
  std::set<int> asData;
  // Across all three families, only these three attributes are flagged asData.
  for (auto family : {UniverseAttributes(), WorldAttributes(), WorldCapabilities()}) {
    for (const IndexedAttribute &a : family) {
      if (a.asData) asData.insert(a.attribute);
    }
  }
  EXPECT_EQ(asData, (std::set<int>{LV_UNIVERSE_OBJECT_PASSWORD, LV_WORLD_OBJECT_PASSWORD,
                                   LV_WORLD_CAV_OBJECT_PASSWORD}));
}

TEST(IndexedAttributes, EachAttributeBelongsToOneSlot) {
  // Attribute numbers lie between 0 and LV_ATTRIBUTE_COUNT - 1, and no number or name appears
  // twice across the three families.
  std::set<int> attributes;
  std::set<std::string> names;
  for (auto family : {UniverseAttributes(), WorldAttributes(), WorldCapabilities()}) {
    for (const IndexedAttribute &a : family) {
      EXPECT_GE(a.attribute, 0) << a.name;
      EXPECT_LT(a.attribute, LV_ATTRIBUTE_COUNT) << a.name;
      EXPECT_TRUE(attributes.insert(a.attribute).second) << a.name;
      EXPECT_TRUE(names.insert(a.name).second) << a.name;
    }
  }
}

}  // namespace
}  // namespace lv::wire
