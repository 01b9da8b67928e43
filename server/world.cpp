// The world's state as a whole: loading it, entry tickets, counts, and
// sending to the avatars present.
#include "world.h"

#include <algorithm>
#include <cstdlib>

#include "server.h"
#include "wire/crypto.h"

namespace lvs {

// Only keeps references to the server and a copy of the configuration; nothing is read from the
// store until Load runs.
World::World(Server &server, const WorldConfig &cfg) : server_(server), cfg_(cfg) {}

// The order matters: defaults are reset before the stored settings overwrite them, and rights are
// rebuilt only after the settings are in place. Afterwards seq_ is the highest stored cell
// sequence, and each sector's sequence is the highest of its cells.
void World::Load() {
  Store &st = server_.store();
  ResetSettings();
  if (st.HasSettings(cfg_.name))
    for (const auto &[k, v] : st.LoadSettings(cfg_.name)) settings_[k] = v;
  RebuildRights();
  for (const auto &[key, seq] : st.LoadCells(cfg_.name)) {
    cells_[key].seq = seq;
    seq_ = std::max(seq_, seq);
    int32_t &s = sector_seq_[{lv::SectorOfCell(key.first), lv::SectorOfCell(key.second)}];
    s = std::max(s, seq);
  }
  for (ObjectRecord &o : st.LoadObjects(cfg_.name)) {
    // Keeps new object ids past every stored one: stored ids 3 and 7 leave next_object_id_ at 8.
    next_object_id_ = std::max(next_object_id_, o.id + 1);
    // Place must see the record before it is moved into objects_, after which o is left
    // moved-from.
    Place(o);
    objects_[o.id] = std::move(o);
  }
  ejections_ = st.LoadEjections(cfg_.name);
  cavs_ = st.LoadCavs(cfg_.name);
  LoadTerrain();
}

std::string World::IssueTicket(const EntryPass &pass) {
  // A ticket is 24 raw bytes used directly as a binary map key. If CryptoRandom fails, std::rand
  // fills the bytes instead.
  uint8_t raw[24];
  if (!lv::CryptoRandom(raw, sizeof raw)) {
    for (auto &b : raw) b = static_cast<uint8_t>(std::rand());
  }
  const std::string ticket(reinterpret_cast<const char *>(raw), sizeof raw);
  tickets_[ticket] = pass;
  return ticket;
}

int World::users() const {
  int n = 0;
  // The bool adds as 0 or 1, so users and bots together count every avatar present.
  for (const auto &[s, a] : avatars_) n += !a->bot;
  return n;
}

int World::bots() const {
  int n = 0;
  for (const auto &[s, a] : avatars_) n += a->bot;
  return n;
}

void World::Tick(int64_t now_ms) {
  for (auto it = tickets_.begin(); it != tickets_.end();) {
    // A ticket expiring exactly at now_ms survives this tick and is dropped on the next one.
    if (it->second.expires_ms < now_ms) it = tickets_.erase(it);
    else ++it;
  }
}

void World::SendTo(const Avatar &a, lv::CLVPacket &p) {
  // Scripted visitors have no connection and are skipped.
  if (a.conn) server_.Send(a.conn, p);
}

void World::Broadcast(lv::CLVPacket &p, const Avatar *except) {
  // A null except sends to every connected avatar.
  for (auto &[s, b] : avatars_)
    if (b.get() != except && b->conn) server_.Send(b->conn, p);
}

// World-server administration changes the caretakers of a running world.
void World::SetCaretakers(const std::string &rights) {
  cfg_.caretakers = rights;
  // The rights lists are derived from cfg_, so they must be rebuilt after any change to it.
  RebuildRights();
}

}  // namespace lvs
