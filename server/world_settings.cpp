// World settings and rights: the stored values by slot, the defaults the
// server and the client assume, rights lists, and the caretakers' requests
// that change or show them.
#include <algorithm>
#include <map>
#include <vector>

#include "lv.h"
#include "server.h"
#include "wire/message_catalog.h"
#include "world.h"

namespace lvs {

using namespace lv::wire;

namespace {

// Rights setting of each Right, in the order of the enum, and the list kind
// it is evaluated as.
constexpr lv_attribute kRightSetting[] = {LV_WORLD_BOTS_RIGHT,   LV_WORLD_BUILD_RIGHT,          LV_WORLD_EJECT_RIGHT,
                                          LV_WORLD_EMINENT_DOMAIN_RIGHT, LV_WORLD_ENTER_RIGHT,
                                          LV_WORLD_PUBLIC_SPEAKER_RIGHT, LV_WORLD_SPEAK_RIGHT, LV_WORLD_TERRAIN_RIGHT};
// Indexed by Right in parallel with kRightSetting, so both arrays must keep the enum's order and
// length.
constexpr int kRightKind[] = {lv::CRightsList::kBots,  lv::CRightsList::kBuild,          lv::CRightsList::kEject,
                              lv::CRightsList::kEminentDomain, lv::CRightsList::kEnter, lv::CRightsList::kPublicSpeaker,
                              lv::CRightsList::kSpeak, lv::CRightsList::kTerrain};

// Settings whose server default differs from the client's: nobody may eject,
// take land or speak to everybody until the configuration says so. Worlds
// report a current build unless configured as an old one.
const std::map<int, std::string> &ServerDefaults() {
  // An empty value leaves the three rights lists empty, so nobody holds them. These values go into
  // settings_ on every reset, before the configuration's own.
  static const std::map<int, std::string> defaults = {{World::Slot(LV_WORLD_BUILD_NUMBER), "132"},
                                                      {World::Slot(LV_WORLD_EJECT_RIGHT), ""},
                                                      {World::Slot(LV_WORLD_EMINENT_DOMAIN_RIGHT), ""},
                                                      {World::Slot(LV_WORLD_PUBLIC_SPEAKER_RIGHT), ""}};
  // Built once on first use; the reference stays valid for the program's life.
  return defaults;
}

// What a client assumes of a setting the world never sent.
const std::map<int, std::string> &ClientDefaults() {
  // Whispers default to "Y", and the listed rights default to "*" so that everyone holds them.
  // SettingAt falls back to these for any slot settings_ lacks.
  static const std::map<int, std::string> defaults = [] {
    std::map<int, std::string> d;
    for (lv_attribute a : {LV_WORLD_ALLOW_CITIZEN_WHISPER, LV_WORLD_ALLOW_TOURIST_WHISPER}) d[World::Slot(a)] = "Y";
    for (lv_attribute a : {LV_WORLD_BOTS_RIGHT, LV_WORLD_BUILD_RIGHT, LV_WORLD_ENTER_RIGHT, LV_WORLD_SPEAK_RIGHT,
                           LV_WORLD_SPECIAL_COMMANDS_RIGHT, LV_WORLD_SPECIAL_OBJECTS_RIGHT, LV_WORLD_VOIP_RIGHT,
                           LV_WORLD_V4_OBJECTS_RIGHT, LV_WORLD_TERRAIN_RIGHT})
      d[World::Slot(a)] = "*";
    return d;
  }();
  return defaults;
}

// Settings clients may not change: stamps and counters the server keeps.
bool ReadOnlySetting(int slot) {
  // Six slots searched linearly; AttributesChange skips a variable with any of these ids.
  static const std::vector<int> read_only = [] {
    std::vector<int> v;
    for (lv_attribute a : {LV_WORLD_BUILD_NUMBER, LV_WORLD_CREATION_TIMESTAMP, LV_WORLD_EXPIRATION,
                           LV_WORLD_OBJECT_COUNT, LV_WORLD_SIZE, LV_WORLD_TERRAIN_TIMESTAMP})
      v.push_back(World::Slot(a));
    return v;
  }();
  return std::find(read_only.begin(), read_only.end(), slot) != read_only.end();
}

// Object passwords travel as data and are kept as hex.
bool IsPasswordSetting(int slot) {
  // A slot counts as a password when its catalogue entry is marked asData. Slots missing from the
  // catalogue are treated as plain strings.
  const IndexedAttribute *a = FindByIndex(WorldAttributes(), slot);
  return a && a->asData;
}

// Lowercase, two digits a byte: {0xAB, 0x01} becomes "ab01".
std::string Hex(const std::vector<uint8_t> &b) {
  static const char *d = "0123456789abcdef";
  std::string s;
  for (uint8_t x : b) s += d[x >> 4], s += d[x & 15];
  return s;
}
std::vector<uint8_t> Unhex(const std::string &s) {
  std::vector<uint8_t> out;
  // Accepts either case of hex digit and returns -1 for any other character.
  auto v = [](char c) { return c >= '0' && c <= '9' ? c - '0' : (c | 32) >= 'a' && (c | 32) <= 'f' ? (c | 32) - 'a' + 10 : -1; };
  // Reads whole pairs only, stopping at the first bad pair: "ab0" gives {0xab}, and "zz12" gives
  // nothing.
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    const int a = v(s[i]), b = v(s[i + 1]);
    if (a < 0 || b < 0) break;
    out.push_back(static_cast<uint8_t>(a * 16 + b));
  }
  return out;
}

}  // namespace

int World::Slot(lv_attribute attribute) {
  // Attribute id -> slot, from the message catalogue; -1 outside the family.
  static const std::vector<int> slots = [] {
    // The table is sized by the largest attribute id in the catalogue. Ids between catalogue
    // entries map to -1.
    int top = 0;
    for (const IndexedAttribute &a : WorldAttributes()) top = std::max(top, a.attribute);
    std::vector<int> v(static_cast<size_t>(top) + 1, -1);
    for (const IndexedAttribute &a : WorldAttributes()) v[static_cast<size_t>(a.attribute)] = a.index;
    return v;
  }();
  // Negative ids and ids past the table give -1. SettingAt then finds no value and no default, and
  // returns "".
  return attribute >= 0 && static_cast<size_t>(attribute) < slots.size() ? slots[static_cast<size_t>(attribute)] : -1;
}

// A stored value, even an empty one, wins over the client default.
std::string World::SettingAt(int slot) const {
  auto it = settings_.find(slot);
  if (it != settings_.end()) return it->second;
  auto d = ClientDefaults().find(slot);
  return d == ClientDefaults().end() ? "" : d->second;
}

std::string World::Setting(lv_attribute attribute) const { return SettingAt(Slot(attribute)); }

bool World::SettingBool(lv_attribute attribute) const {
  const std::string v = Setting(attribute);
  // Only a first character of Y or y counts as true; an empty value is false.
  return !v.empty() && (v[0] == 'Y' || v[0] == 'y');
}

// The server's defaults under the configuration's settings.
void World::ResetSettings() {
  settings_ = ServerDefaults();
  // Configuration values override the server defaults slot by slot. Anything a caretaker stored
  // earlier is replaced.
  for (const auto &[k, v] : cfg_.settings) settings_[k] = v;
}

void World::RebuildRights() {
  // Must run after any change to settings_, because rights_ holds the parsed lists and not the
  // text.
  for (int r = 0; r < kRightCount; ++r) rights_[r].Parse(Setting(kRightSetting[r]));
  // Caretakers come from the world's configuration and not from settings_, so no attribute change
  // alters them.
  caretakers_.Parse(cfg_.caretakers);
}

bool World::Caretaker(int32_t citizen) const {
  // Citizen numbers 0 and below are never caretakers, whatever the list holds.
  return citizen > 0 && caretakers_.Grants(citizen, lv::CRightsList::kScratch);
}

bool World::Has(Right r, int32_t citizen) const {
  // Being a caretaker grants every right but public speaker, which only its own list grants.
  if (r == kSpeakerR) return rights_[r].Grants(citizen, kRightKind[r]);
  return Caretaker(citizen) || rights_[r].Grants(citizen, kRightKind[r]);
}

void World::SendAttributes(Conn *c) {
  lv::CLVPacket p(MSG_ATTRIBUTES);
  for (const auto &[slot, value] : settings_) {
    // Passwords are stored as hex and go out as raw data. An empty or undecodable value is left
    // out of the packet.
    if (IsPasswordSetting(slot)) {
      const auto bytes = Unhex(value);
      if (!bytes.empty()) p.AddData(static_cast<uint16_t>(slot), bytes.data(), bytes.size());
    } else {
      p.AddString(static_cast<uint16_t>(slot), value);
    }
  }
  // The object count comes from the live object table, not from a stored value.
  p.AddString(static_cast<uint16_t>(Slot(LV_WORLD_OBJECT_COUNT)), std::to_string(objects_.size()));
  server_.Send(c, p);
}

void World::SendCapabilities(Conn *c, const Avatar &a) {
  const int32_t n = a.citizen;
  const std::pair<lv_attribute, bool> caps[] = {
      {LV_WORLD_BUILD_CAPABILITY, Has(kBuildR, n)},
      {LV_WORLD_CARETAKER_CAPABILITY, Caretaker(n)},
      {LV_WORLD_EJECT_CAPABILITY, Has(kEjectR, n)},
      {LV_WORLD_EMINENT_DOMAIN_CAPABILITY, Has(kEminentR, n)},
      {LV_WORLD_PUBLIC_SPEAKER_CAPABILITY, Has(kSpeakerR, n)},
      {LV_WORLD_SPEAK_CAPABILITY, Has(kSpeakR, n)},
      {LV_WORLD_OWNER_CAPABILITY, n == 1},
  };
  // Sent in slot order, as clients read them.
  bool by_slot[kWorldCapabilitySlots] = {};
  // Capabilities missing from the catalogue are dropped, and any slot not set here goes out as
  // "N".
  for (const auto &[attribute, granted] : caps)
    if (const IndexedAttribute *e = FindByAttribute(WorldCapabilities(), attribute)) by_slot[e->index] = granted;
  lv::CLVPacket p(MSG_WORLD_CAPABILITIES);
  for (int i = 0; i < kWorldCapabilitySlots; ++i) p.AddString(static_cast<uint16_t>(i), by_slot[i] ? "Y" : "N");
  server_.Send(c, p);
}

void World::SendSettingsToAll() {
  for (auto &[s, b] : avatars_)
    if (b->conn) SendAttributes(b->conn), SendCapabilities(b->conn, *b);
}

// Caretakers only (the route says so).
void World::AttributesChange(Avatar &, const lv::CLVPacket &p) {
  for (const lv::CLVPacketVar &v : p.vars()) {
    // Ids past the attribute slots and read-only stamps are skipped. The rest of the packet is
    // still applied.
    if (v.id >= kWorldAttributeSlots || ReadOnlySetting(v.id)) continue;
    if (IsPasswordSetting(v.id)) {
      // Password data is cut to 255 bytes before being stored as hex.
      std::vector<uint8_t> bytes(v.Data(), v.Data() + std::min<uint32_t>(v.length, 255));
      // Data sets the password and VAR_NONE clears it; any other type leaves it as it was.
      if (v.type == lv::VAR_DATA) settings_[v.id] = Hex(bytes);
      else if (v.type == lv::VAR_NONE) settings_[v.id].clear();
    } else if (v.type == lv::VAR_STRING && v.length <= 1000) {
      settings_[v.id] = p.GetString(v.id);
    }
  }
  // Stored, then rights reparsed, then every avatar resent both settings and capabilities, which
  // depend on those rights.
  server_.store().SaveSettings(cfg_.name, settings_);
  RebuildRights();
  SendSettingsToAll();
}

// Caretakers only.
void World::AttributesReset(Avatar &a, const lv::CLVPacket &) {
  // Returns to server defaults plus configuration, dropping every caretaker change.
  ResetSettings();
  server_.store().SaveSettings(cfg_.name, settings_);
  RebuildRights();
  lv::CLVPacket r(MSG_ATTRIBUTES_RESET);
  r.AddInt(var::kReason, 0);
  // The requester gets the reset reply before the general resend.
  server_.Send(a.conn, r);
  SendSettingsToAll();
}

// Shows the world's settings to one avatar: caretakers only.
void World::AttributesSend(Avatar &, const lv::CLVPacket &p) {
  // Does nothing when the session is missing or has no connection.
  Avatar *t = FindBySession(p.GetInt(var::kAddressedSession));
  if (!t || !t->conn) return;
  lv::CLVPacket m(MSG_ATTRIBUTES);
  for (const lv::CLVPacketVar &v : p.vars())
    if (v.id >= 1 && v.id <= kWorldAttributeSlots && v.type == lv::VAR_STRING)
      m.AddString(static_cast<uint16_t>(v.id - 1), p.GetString(v.id));
  server_.Send(t->conn, m);
}

void World::WorldInstance(Avatar &a, const lv::CLVPacket &p) {
  const int32_t citizen = p.GetInt(var::kAvatarCitizen);
  lv::CLVPacket r(p.type());
  // Only caretakers may set or read instances. Anyone else gets LV_RC_UNAUTHORIZED and instance 0.
  int rc = Caretaker(a.citizen) ? 0 : LV_RC_UNAUTHORIZED;
  // A set stores the instance for that citizen; a get only reads it.
  if (rc == 0 && p.type() == MSG_WORLD_INSTANCE_SET) instances_[citizen] = p.GetInt(var::kAvatarWorldInstance);
  auto it = instances_.find(citizen);
  r.AddInt(var::kAvatarCitizen, citizen);
  // A citizen with no stored instance reads as 0.
  r.AddInt(var::kAvatarWorldInstance, rc == 0 && it != instances_.end() ? it->second : 0);
  r.AddInt(var::kReason, rc);
  server_.Send(a.conn, r);
}

}  // namespace lvs
