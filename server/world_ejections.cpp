// Ejections: ejecting an avatar present, the ejection database, and the
// check at entry.
#include <algorithm>
#include <ctime>

#include "lv.h"
#include "server.h"
#include "wire/message_catalog.h"
#include "world.h"
#include "world_detail.h"

namespace lvs {

using namespace lv::wire;
using world_detail::NameKey;

bool World::Ejected(int32_t key_citizen, uint32_t name_key, int64_t now_s) {
  // Expired records are purged from memory and the store while scanning. An expiry of 0 never
  // lapses. Because the scan returns at the first match, expired records later in the list wait
  // for a later call.
  for (auto it = ejections_.begin(); it != ejections_.end();) {
    if (it->expires != 0 && it->expires <= now_s) {
      server_.store().DeleteEjection(cfg_.name, it->type, it->key);
      it = ejections_.erase(it);
      continue;
    }
    // Type 1 matches a positive citizen number only, so a caller passing 0 is never matched by
    // citizen. Type 3 matches the name key.
    if ((it->type == 1 && key_citizen > 0 && it->key == key_citizen) ||
        (it->type == 3 && it->key == static_cast<int32_t>(name_key)))
      return true;
    ++it;
  }
  return false;
}

// Holders of the eject right (the route says so).
void World::Eject(Avatar &by, const lv::CLVPacket &p) {
  const int32_t target = p.GetInt(var::kSession);
  const int32_t duration = p.GetInt(var::kEjectDuration);
  auto it = avatars_.find(target);
  // The target must be present and may not be the ejector.
  if (it == avatars_.end() || it->second.get() == &by) return;
  Avatar &t = *it->second;
  // A duration of zero or less removes the avatar without keeping any record.
  if (duration > 0) {
    EjectionRecord e;
    // Citizens are keyed by number (type 1). Tourists and bots are keyed by NameKey of their name
    // (type 3), because a bot's citizen is its owner. A duration of 600 makes expires 600 seconds
    // after created.
    const bool by_citizen = !t.bot && !t.tourist && t.citizen > 0;
    e.type = by_citizen ? 1 : 3;
    e.key = by_citizen ? t.citizen : NameKey(t.name);
    e.created = static_cast<int32_t>(std::time(nullptr));
    e.expires = e.created + duration;
    e.comment = "ejected by " + by.name;
    // At most one record per (type, key): a new ejection replaces the old one in memory before the
    // store write.
    std::erase_if(ejections_, [&](const EjectionRecord &o) { return o.type == e.type && o.key == e.key; });
    ejections_.push_back(e);
    server_.store().PutEjection(cfg_.name, e);
  }
  // The connection is taken before Remove, which is handed the avatar's map entry, so the avatar
  // is not read afterwards.
  Conn *tc = t.conn;
  Remove(it);
  if (tc) {
    lv::CLVPacket d(MSG_WORLD_DISCONNECT);
    d.AddInt(var::kDisconnectReason, LV_RC_EJECTED);
    server_.Send(tc, d);
    // The disconnect notice is queued first, then the connection is marked to close.
    tc->closing = true;
  }
}

namespace {
// A small number that clients may send as a byte or an integer.
int32_t Small(const lv::CLVPacket &p, uint16_t id) {
  // Reads as an integer if the variable is present as one, otherwise as a byte.
  return p.Find(id, lv::VAR_INT) ? p.GetInt(id) : p.GetByte(id);
}
}  // namespace

// The ejection database: caretakers and holders of the eject right. Records
// are ordered by (type, address) for next and previous.
void World::EjectionRequest(Avatar &a, const lv::CLVPacket &p) {
  const uint16_t type = p.type();
  const int32_t etype = Small(p, var::kEjectionType), key = p.GetInt(var::kEjectionAddress);
  auto result = [&](int rc) {
    lv::CLVPacket r(MSG_EJECTION_RESULT);
    r.AddInt(var::kEjectionType, etype);
    r.AddInt(var::kEjectionAddress, key);
    r.AddInt(var::kReason, rc);
    server_.Send(a.conn, r);
  };
  auto record = [&](const EjectionRecord *e, int rc) {
    lv::CLVPacket r(MSG_EJECTION);
    if (e) {
      r.AddInt(var::kEjectionType, e->type);
      r.AddInt(var::kEjectionAddress, e->key);
      r.AddInt(var::kEjectionCreationTime, e->created);
      r.AddInt(var::kEjectionExpirationTime, e->expires);
      r.AddString(var::kEjectionComment, e->comment);
    }
    r.AddInt(var::kReason, rc);
    server_.Send(a.conn, r);
  };
  const bool allowed = Caretaker(a.citizen) || Has(kEjectR, a.citizen);
  const bool isRecord = type == MSG_EJECTION_LOOKUP || type == MSG_EJECTION_NEXT || type == MSG_EJECTION_PREVIOUS;
  // A refused lookup, next or previous is answered in the record form (MSG_EJECTION), and any
  // other request in the result form, so the client gets the reply shape it waits for.
  if (!allowed) return isRecord ? record(nullptr, LV_RC_UNAUTHORIZED) : result(LV_RC_UNAUTHORIZED);
  auto same = [&](const EjectionRecord &e) { return e.type == etype && e.key == key; };
  switch (type) {
    case MSG_EJECTION_ADD: {
      // Only types 1 to 3 may be added.
      if (etype < 1 || etype > 3) return result(LV_RC_INVALID_ARGUMENT);
      EjectionRecord e;
      e.type = etype;
      e.key = key;
      e.created = static_cast<int32_t>(std::time(nullptr));
      e.expires = p.GetInt(var::kEjectionExpirationTime);
      e.comment = p.GetString(var::kEjectionComment);
      // The store is written first, and memory changes only if that write succeeds, so a failed
      // add leaves the list as it was.
      if (!server_.store().PutEjection(cfg_.name, e)) return result(LV_RC_UNABLE_TO_STORE);
      std::erase_if(ejections_, same);
      ejections_.push_back(e);
      return result(0);
    }
    case MSG_EJECTION_DELETE: {
      // A delete of an unknown (type, key) is refused before the store is touched.
      if (std::find_if(ejections_.begin(), ejections_.end(), same) == ejections_.end())
        return result(LV_RC_NO_SUCH_EJECTION);
      server_.store().DeleteEjection(cfg_.name, etype, key);
      std::erase_if(ejections_, same);
      return result(0);
    }
    default: {
      // Any type other than add or delete lands here. Pairs compare type first, then key. Next
      // picks the smallest pair above at, and previous the largest below it. With records (1,5),
      // (1,9) and (3,2), next from (1,5) gives (1,9), and previous from (1,5) finds nothing.
      const std::pair<int32_t, int32_t> at{etype, key};
      const EjectionRecord *found = nullptr;
      for (const EjectionRecord &e : ejections_) {
        const std::pair<int32_t, int32_t> k{e.type, e.key};
        if (type == MSG_EJECTION_LOOKUP ? k == at
            : type == MSG_EJECTION_NEXT ? k > at && (!found || k < std::make_pair(found->type, found->key))
                                        : k < at && (!found || k > std::make_pair(found->type, found->key)))
          found = &e;
      }
      return record(found, found ? 0 : LV_RC_NO_SUCH_EJECTION);
    }
  }
}

}  // namespace lvs
