// The universe: logins, world look-ups with entry tickets, citizens,
// licences, universe-wide ejections and settings, botgrams, joins and custom
// avatars. Requests reach it from the server's loop through a table of
// routes (universe.cpp); the rest of its handlers are in universe_admin.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "config.h"

namespace lv {
class CLVPacket;
}

namespace lvs {

class Server;
struct Conn;
enum class ConnKind : uint8_t;

// A universe login.
struct UserSession {
  int32_t session = 0;
  int32_t citizen = 0;  // the owner citizen
  std::string name;     // as shown in worlds ("[Name]" for bots)
  bool bot = true;
  Conn *conn = nullptr;
  std::string world;    // last world looked up
};

class Universe {
 public:
  explicit Universe(Server &server) : server_(server) {}
  Universe(const Universe &) = delete;
  Universe &operator=(const Universe &) = delete;

  // A packet from a secured universe connection. False: drop the connection.
  bool HandlePacket(Conn *c, const lv::CLVPacket &p);
  // The connection's login ends with it.
  void ConnectionClosed(Conn *c) { Logout(c); }

 private:
  // One route per request: who answers it, whether it needs a login, and
  // the reply that tells a client without one so (0: none).
  using Handler = void (Universe::*)(Conn *, const lv::CLVPacket &);
  struct Route {
    uint16_t type;
    ConnKind kind;
    Handler handle;
    bool needs_login = true;
    uint16_t not_logged_in_reply = 0;
  };
  static const Route kRoutes[];
  static const Route *FindRoute(uint16_t type);
  void Ignore(Conn *, const lv::CLVPacket &) {}

  // Universe attribute slots (variable ids in MSG_ATTRIBUTES) by attribute.
  static int UniverseSlot(int attribute);
  // Build number and time are the server's: administrators cannot set them.
  static bool ServerKeepsUniverseSlot(int slot);
  // The object password travels as data.
  static bool UniverseSlotIsData(int slot);

  // Logins, world look-ups, citizens and lists (universe.cpp).
  void Login(Conn *c, const lv::CLVPacket &p);
  void WorldLookup(Conn *c, const lv::CLVPacket &p);
  void CitizenLookup(Conn *c, const lv::CLVPacket &p);
  void CitizenAdminChange(Conn *c, const lv::CLVPacket &p);
  void WorldList(Conn *c, const lv::CLVPacket &p);
  void UserList(Conn *c, const lv::CLVPacket &p);
  void SendCitizen(Conn *c, const CitizenConfig *z, int rc);
  void SendUniverseAttributes(Conn *c);
  void Logout(Conn *c);
  UserSession *SessionOf(Conn *c);
  bool IsAdmin(Conn *c);
  // Licences, universe ejections, settings, botgrams, joins, custom avatars
  // (universe_admin.cpp).
  void LicenseRequest(Conn *c, const lv::CLVPacket &p);
  void UniverseEjection(Conn *c, const lv::CLVPacket &p);
  void UniverseAttributesChange(Conn *c, const lv::CLVPacket &p);
  void Botgram(Conn *c, const lv::CLVPacket &p);
  void Join(Conn *c, const lv::CLVPacket &p);
  void CavRequest(Conn *c, const lv::CLVPacket &p);
  void SendToCitizen(int32_t citizen, lv::CLVPacket &p);

  Server &server_;
  std::unordered_map<int32_t, UserSession> sessions_;
  struct License {
    std::string name, password, email, comment, rights;
    int32_t created = 0, expires = 0, users = 0, range = 0, owner = 0;
    int32_t hidden = 0, tourists = 0, voip = 0, plugins = 0, shop = 0;
  };
  std::map<std::string, License> licenses_;           // by lower-case name
  struct UniverseEjectionRecord {
    int32_t created = 0, expires = 0;
    std::string comment;
  };
  std::map<uint32_t, UniverseEjectionRecord> universe_ejections_;  // by address
  std::map<int, std::string> universe_settings_;      // changes by administrators
  std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> cavs_;  // (citizen, session)
};

}  // namespace lvs
