// World-server administration: an instance logged in to a world server's
// administration port, and the operations on the worlds that server runs.
#include <string>

#include "net/tcp.h"
#include "ops/request.h"
#include "wire/message_catalog.h"

using namespace lv;
using namespace lv::wire;

namespace {

// Resolves the host, creates a new instance and logs it in to the world server's administration
// port. On success it writes the instance's handle through out when out is not null. A null, empty
// or unresolvable host returns LV_RC_CANT_RESOLVE_UNIVERSE_HOST before any instance exists. A null
// password is sent as an empty one.
int ServerAdmin(const char *host, int port, const char *password, lv_handle *out) {
  ApiLock lock;
  LibraryState &s = State();
  if (!s.initialised) return LV_RC_NOT_INITIALIZED;
  uint32_t address = 0;
  if (host == nullptr || *host == '\0' || !ResolveIPv4(host, &address)) return LV_RC_CANT_RESOLVE_UNIVERSE_HOST;
  std::string secret = password ? password : "";

  // Kept so that a failed login can hand the current-instance slot back to whatever was current
  // before this call.
  CLVSDK *previous = s.current;
  // Listed and current before anything can happen on the connection: the
  // login callback is raised for listed instances only.
  CLVSDK *instance = AddInstance();
  // The lock and this scope are held across the connect and the wait below.
  DispatchScope pin;  // the login's handlers run before this returns

  CSessionEngine *engine = CSessionEngine::Of(*instance);
  // An instance that yields no session engine counts as LV_RC_NO_CONNECTION and goes through the
  // same cleanup as a refused login.
  int rc = engine ? engine->ConnectAdmin(address, port, std::move(secret)) : LV_RC_NO_CONNECTION;
  // With no admin callback installed, the call blocks in WaitAdminLogin and that result becomes
  // the return code. With a callback installed, rc stays the result of ConnectAdmin and the call
  // returns without waiting for the login.
  if (rc == 0 && instance->callbacks[LV_CALLBACK_ADMIN] == nullptr) rc = engine->WaitAdminLogin();
  if (rc != 0) {
    // A refused or failed login leaves nothing behind.
    AbandonInstance(instance, previous);
    // While a wait is in progress (s.inWait), the instance is abandoned but not released here.
    if (!s.inWait) ReleaseInstance(instance);
    return rc;
  }
  if (out) *out = instance->Handle();
  // Tells the wait in progress that an instance appeared during it.
  if (s.inWait) s.createdDuringWait = true;
  return 0;
}

// Every world-server request but the list ends with reply 70.
template <typename Build>
int WorldResult(uint16_t type, Build &&build) {
  // Fixes the reply message and callback for every caller, so each caller supplies only the
  // message type and the packet builder.
  return WorldRequest(type, LV_CALLBACK_ADMIN_WORLD_RESULT, MSG_ADMIN_WORLD_RESULT, std::forward<Build>(build));
}

// Copies the five world-description attributes of the instance into the packet; shared by world
// add and world change.
void AddWorldFields(CLVPacket &p, const CLVSDK &instance) {
  AddByteAttribute(p, var::kServerEnabled, instance, LV_SERVER_ENABLED);
  AddStringAttribute(p, var::kServerName, instance, LV_SERVER_NAME);
  AddStringAttribute(p, var::kServerPassword, instance, LV_SERVER_PASSWORD);
  AddStringAttribute(p, var::kServerRegistry, instance, LV_SERVER_REGISTRY);
  AddStringAttribute(p, var::kServerCaretakers, instance, LV_SERVER_CARETAKERS);
}

// For requests that name a world by its id alone.
int WorldById(uint16_t type, int id) {
  return WorldResult(type, [&](CLVPacket &p, CLVSDK &) { p.AddInt(var::kServerId, id); });
}

// For requests that name a world and one of its instances; lv_server_world_delete passes instance
// 0.
int WorldInstance(uint16_t type, int id, int worldInstance) {
  return WorldResult(type, [&](CLVPacket &p, CLVSDK &) {
    p.AddInt(var::kServerId, id);
    p.AddInt(var::kServerInstance, worldInstance);
  });
}

}  // namespace

extern "C" {

// Narrow-string entry: host and password are converted to UTF-8 and passed to ServerAdmin. A null
// host becomes an empty string, which ServerAdmin rejects as unresolvable. LV_RC_OUT_OF_MEMORY is
// Guarded's fallback code.
LV_API int lv_server_admin(const char *host, int port, const char *password, lv_handle *instance) {
  return Guarded(LV_RC_OUT_OF_MEMORY, [&] {
    ApiLock lock;
    // Checked before conversion, so an uninitialised library converts nothing.
    if (!State().initialised) return static_cast<int>(LV_RC_NOT_INITIALIZED);
    std::string utf8Host = host ? NarrowArgToUtf8(host) : "";
    std::string utf8Password = password ? NarrowArgToUtf8(password) : "";
    return ServerAdmin(utf8Host.c_str(), port, utf8Password.c_str(), instance);
  });
}

// Same as lv_server_admin for UTF-16 arguments, converted through WideToUtf8Ring.
LV_API int lv_server_adminW(const char16_t *host, int port, const char16_t *password, lv_handle *instance) {
  return Guarded(LV_RC_OUT_OF_MEMORY, [&] {
    ApiLock lock;
    if (!State().initialised) return static_cast<int>(LV_RC_NOT_INITIALIZED);
    std::string utf8Host = host ? WideToUtf8Ring(host) : "";
    std::string utf8Password = password ? WideToUtf8Ring(password) : "";
    return ServerAdmin(utf8Host.c_str(), port, utf8Password.c_str(), instance);
  });
}

// The only world-server request here that ends with MSG_ADMIN_WORLD_LIST_END instead of the world
// result; it sends the instance's LV_SERVER_ID.
LV_API int lv_server_world_list(void) {
  return WorldRequest(MSG_ADMIN_WORLD_LIST, LV_CALLBACK_ADMIN_WORLD_LIST, MSG_ADMIN_WORLD_LIST_END,
                      [](CLVPacket &p, CLVSDK &instance) { AddIntAttribute(p, var::kServerId, instance, LV_SERVER_ID); });
}

LV_API int lv_server_world_add(void) {
  // Sends only the world fields and no id.
  return WorldResult(MSG_ADMIN_WORLD_ADD, [](CLVPacket &p, CLVSDK &instance) { AddWorldFields(p, instance); });
}

// Same fields as add, preceded by the id of the world to change.
LV_API int lv_server_world_change(int id) {
  return WorldResult(MSG_ADMIN_WORLD_CHANGE, [&](CLVPacket &p, CLVSDK &instance) {
    p.AddInt(var::kServerId, id);
    AddWorldFields(p, instance);
  });
}

LV_API int lv_server_world_delete(int id) { return WorldInstance(MSG_ADMIN_WORLD_DELETE, id, 0); }

// Reuses the add message, but carries a world id and an instance number instead of the world
// fields.
LV_API int lv_server_world_instance_add(int id, int instance) {
  return WorldInstance(MSG_ADMIN_WORLD_ADD, id, instance);
}

LV_API int lv_server_world_instance_delete(int id, int instance) {
  return WorldInstance(MSG_ADMIN_WORLD_DELETE, id, instance);
}

// Start, stop and set each send only the world id.
LV_API int lv_server_world_start(int id) { return WorldById(MSG_ADMIN_WORLD_START, id); }
LV_API int lv_server_world_stop(int id) { return WorldById(MSG_ADMIN_WORLD_STOP, id); }
LV_API int lv_server_world_set(int id) { return WorldById(MSG_ADMIN_WORLD_SET, id); }

// Sends the name and id held in the instance's attributes rather than arguments.
LV_API int lv_server_world_get(void) {
  return WorldResult(MSG_ADMIN_WORLD_GET, [](CLVPacket &p, CLVSDK &instance) {
    AddStringAttribute(p, var::kServerName, instance, LV_SERVER_NAME);
    AddIntAttribute(p, var::kServerId, instance, LV_SERVER_ID);
  });
}

// Sends only the world instance number, with no world id.
LV_API int lv_server_world_instance_set(int instance) {
  return WorldResult(MSG_ADMIN_WORLD_INSTANCE_SET,
                     [&](CLVPacket &p, CLVSDK &) { p.AddInt(var::kServerInstance, instance); });
}

}  // extern "C"
