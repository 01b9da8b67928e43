// What the instance does with every message a server sends.
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <unordered_map>

#include "api/library.h"
#include "api/string_rings.h"
#include "net/session_engine.h"
#include "net/tcp.h"
#include "net/world_defaults.h"
#include "wire/message_catalog.h"

namespace lv {

using namespace wire;

namespace {

// Used by StoreVar for LV_TYPE_STRING attributes and by StoreIndexed for every non-TEXT indexed
// attribute; LV_TYPE_TEXT attributes are cut at kStoredTextLimit instead.
constexpr size_t kFieldLimit = 767;  // received texts are cut here (texts: their own limit)
// OnCellBegin compares cellDepth_ with this. A cell that begins while two waits are already
// running still stores its cell and raises its event, but it returns without polling.
constexpr int kMaxCellNesting = 2;
// OnKeyPacket uses this id for the voice login name, where the transfer login uses var::kLoginName
// with the name wrapped in brackets.
constexpr uint16_t kVoipLoginName = 348;  // the voice login carries the plain login name

// Puts the message type above the connection kind, so one type can have a separate table row per
// connection. Types are 16-bit and kinds 8-bit, so keys never collide; for example, type 112 with
// kind value k gives 112 * 256 + k.
uint64_t PlainKey(uint16_t type, ConnKind kind) { return (static_cast<uint64_t>(type) << 8) | static_cast<uint8_t>(kind); }

// Built from kPlainRows on the first lookup, and the language runs the static initialiser only
// once. The map is heap-allocated and never deleted, so the reference stays usable for the rest of
// the process. If two rows share a type and kind, the later row replaces the earlier one.
const std::unordered_map<uint64_t, const PlainRow *> &PlainIndex() {
  static const auto *index = [] {
    auto *map = new std::unordered_map<uint64_t, const PlainRow *>();
    for (size_t i = 0; i < kPlainRowCount; ++i) (*map)[PlainKey(kPlainRows[i].type, kPlainRows[i].kind)] = &kPlainRows[i];
    return map;
  }();
  return *index;
}

// Accepts a numeric variable sent in either int or byte form, and tries the int form first. An
// absent variable reads as 0, so callers that must tell 0 from absence test HasInt first.
int32_t IntVar(const CLVPacket &packet, uint16_t id) {
  if (packet.Find(id, VAR_INT)) return packet.GetInt(id);
  if (packet.Find(id, VAR_BYTE)) return packet.GetByte(id);
  return 0;
}

// True exactly when IntVar would find the variable in one of its two numeric forms.
bool HasInt(const CLVPacket &packet, uint16_t id) { return packet.Find(id, VAR_INT) || packet.Find(id, VAR_BYTE); }

// Copies one variable into an attribute according to the attribute's type.
void StoreVar(CAttributeStore &store, int attribute, const CLVPacket &packet, uint16_t id) {
  // The attribute's declared type chooses how the variable is read, not the packet's encoding. The
  // same variable id can therefore fill an int attribute in one message and a text attribute in
  // another. Booleans are stored as ints.
  switch (CAttributeStore::Type(attribute)) {
    case LV_TYPE_INT:
    case LV_TYPE_BOOL:
      store.StoreInt(attribute, IntVar(packet, id));
      break;
    case LV_TYPE_FLOAT:
      store.StoreFloat(attribute, packet.GetFloat(id));
      break;
    case LV_TYPE_STRING:
    case LV_TYPE_TEXT: {
      std::string text;
      packet.GetString(id, &text);
      // Both string kinds are measured with Utf8Cut against their limit, and only the cut length
      // is passed on. Longer input is truncated, not rejected.
      size_t limit = CAttributeStore::Type(attribute) == LV_TYPE_STRING ? kFieldLimit : kStoredTextLimit;
      store.StoreString(attribute, text.data(), Utf8Cut(text, limit));
      break;
    }
    // Every type not matched above is treated as data. Short-data attributes keep at most
    // LV_MAX_SHORT_DATA bytes and all others at most LV_MAX_DATA bytes; the excess is dropped.
    default: {
      std::vector<uint8_t> data;
      packet.GetData(id, &data);
      size_t limit = CAttributeStore::Type(attribute) == LV_TYPE_SHORT_DATA ? LV_MAX_SHORT_DATA : LV_MAX_DATA;
      store.StoreData(attribute, data.data(), std::min(data.size(), limit));
      break;
    }
  }
}

// An indexed attribute family value: text, except object passwords (data).
void StoreIndexed(CAttributeStore &store, const IndexedAttribute &entry, const CLVPacket &packet, uint16_t id) {
  // Data entries are capped at LV_MAX_SHORT_DATA whatever the attribute's own type is, and they
  // are stored even when the variable is absent.
  if (entry.asData) {
    std::vector<uint8_t> data;
    packet.GetData(id, &data);
    store.StoreData(entry.attribute, data.data(), std::min<size_t>(data.size(), LV_MAX_SHORT_DATA));
    return;
  }
  std::string text;
  // An absent text variable stores nothing and leaves the attribute's previous value.
  // OnUniverseAttributes therefore runs ResetIndexed over the whole family first.
  if (!packet.GetString(id, &text)) return;
  // Text attributes keep up to kStoredTextLimit bytes and every other non-data entry up to
  // kFieldLimit. Each non-data entry, whatever its type, goes through StoreFromText as a string.
  text.resize(Utf8Cut(text, CAttributeStore::Type(entry.attribute) == LV_TYPE_TEXT ? kStoredTextLimit : kFieldLimit));
  store.StoreFromText(entry.attribute, text.c_str());
}

// Returns an attribute to its empty value: an empty string for both text kinds, 0 for floats,
// zero-length data for both data kinds, and integer 0 for every other type.
void ResetIndexed(CAttributeStore &store, const IndexedAttribute &entry) {
  switch (CAttributeStore::Type(entry.attribute)) {
    case LV_TYPE_STRING:
    case LV_TYPE_TEXT: store.StoreString(entry.attribute, ""); break;
    case LV_TYPE_FLOAT: store.StoreFloat(entry.attribute, 0); break;
    case LV_TYPE_SHORT_DATA:
    case LV_TYPE_DATA: store.StoreData(entry.attribute, nullptr, 0); break;
    default: store.StoreInt(entry.attribute, 0); break;
  }
}

// Indexed by the rights number 1 to 12 that OnWorldAttributes loops over. Slot 0 holds -1 and is
// never read.
const int kRightsAttributes[13] = {
    -1, LV_WORLD_BOTS_RIGHT, LV_WORLD_BUILD_RIGHT, LV_WORLD_TERRAIN_RIGHT, LV_WORLD_EJECT_RIGHT,
    LV_WORLD_EMINENT_DOMAIN_RIGHT, LV_WORLD_ENTER_RIGHT, LV_WORLD_PUBLIC_SPEAKER_RIGHT, LV_WORLD_SPEAK_RIGHT,
    LV_WORLD_SPECIAL_COMMANDS_RIGHT, LV_WORLD_SPECIAL_OBJECTS_RIGHT, LV_WORLD_VOIP_RIGHT, LV_WORLD_V4_OBJECTS_RIGHT,
};

}  // namespace

// Bookkeeping runs before the secured check, so key-exchange traffic also refreshes lastReceived.
// Heartbeats refresh the time but never replace lastType. Once the instance is destroyed, every
// packet is ignored, including its timestamp.
void CSessionEngine::HandlePacket(CLVPollBase &connection, const CLVPacket &packet) {
  if (instance_.destroyed) return;
  const uint16_t type = packet.type();
  connection.lastReceived = NowSeconds();
  if (type != MSG_HEARTBEAT) connection.lastType = type;
  // receivedType changes only when the arriving type equals awaitedType; any other type leaves it
  // as it was.
  if (type == connection.awaitedType) connection.receivedType = type;

  // Key packets and the greeting are handled before the secured check, because OnKeyPacket is
  // where the protocol's secured state is read after each seed. Every other message is silently
  // dropped until protocol().secured() is true.
  if (type == MSG_KEY_OFFER || type == MSG_KEY_SEED) {
    OnKeyPacket(connection, packet);
    return;
  }
  if (type == MSG_GREETING) {
    SendHello(connection);
    return;
  }
  if (!connection.protocol().secured()) return;
  Dispatch(connection, packet);
}

// Routes by connection kind first, then by type. A case that returns is handled entirely here. A
// case that breaks falls through to the shared voice-data check and then to HandlePlain's table,
// so MSG_WORLD_LIST_END stores its continuation here and still gets its table row. Types not found
// in the table are ignored.
void CSessionEngine::Dispatch(CLVPollBase &connection, const CLVPacket &packet) {
  const uint16_t type = packet.type();
  const ConnKind kind = connection.kind();
  switch (kind) {
    case ConnKind::kUniverse:
      switch (type) {
        case MSG_ATTRIBUTES: return OnUniverseAttributes(packet);
        case MSG_LOGIN: return OnLoginReply(packet);
        case MSG_WORLD_LOOKUP: return OnWorldLookupReply(packet);
        case MSG_XFER_OPEN: return OnTransferOpen(packet);
        case MSG_VOIP_OPEN: return OnVoiceOpen(packet);
        case MSG_WORLD_LIST_END:
          worldListContinuation = IntVar(packet, var::kWorldListContinuation);
          break;
        case MSG_USER_LIST_END:
          userListContinuation = IntVar(packet, var::kUserListContinuation);
          break;
        case MSG_PROBE: {
          // A probe is answered with an empty MSG_PROBE_REPLY on the universe connection.
          CLVPacket reply(MSG_PROBE_REPLY);
          universe_.SendPacket(reply);
          return;
        }
        case MSG_TELEGRAM: {
          // All four telegram fields are stored before the event. LV_TELEGRAM_MORE is read after
          // the handler has run, and a nonzero value sends MSG_PROBE_REPLY.
          const VarAttr fields[] = {{141, LV_TELEGRAM_FROM}, {142, LV_TELEGRAM_TEXT}, {144, LV_TELEGRAM_SENT},
                                    {143, LV_TELEGRAM_MORE}};
          for (const VarAttr &f : fields) StoreVar(attributes_, f.attribute, packet, f.var);
          instance_.RaiseEvent(LV_EVENT_TELEGRAM);
          if (attributes_.Int(LV_TELEGRAM_MORE)) {
            CLVPacket reply(MSG_PROBE_REPLY);
            universe_.SendPacket(reply);
          }
          return;
        }
      }
      break;
    case ConnKind::kWorld:
      switch (type) {
        case MSG_ATTRIBUTES: return OnWorldAttributes(packet);
        case MSG_WORLD_CAPABILITIES: return OnWorldCapabilities(packet);
        case MSG_CELL_BEGIN: return OnCellBegin(packet);
        case MSG_CELL_END:
          // Setting cellEnded_ is what ends OnCellBegin's polling loop for the current cell.
          cellEnded_ = true;
          instance_.RaiseEvent(LV_EVENT_CELL_END);
          return;
        case MSG_CELL_OBJECT:
          ReadObject(packet);
          instance_.RaiseEvent(LV_EVENT_CELL_OBJECT);
          return;
        case MSG_ENTER: return OnEnterReply(packet);
        case MSG_OBJECT_ADD:
          StoreVar(attributes_, LV_OBJECT_SESSION, packet, var::kSession);
          StoreVar(attributes_, LV_CELL_X, packet, var::kCellX);
          StoreVar(attributes_, LV_CELL_Z, packet, var::kCellZ);
          StoreVar(attributes_, LV_CELL_SEQUENCE, packet, var::kCellSequence);
          // The cell is copied into cellX_ and cellZ_ before ReadObject, which falls back to them
          // when the object carries no cell of its own.
          cellX_ = attributes_.Int(LV_CELL_X);
          cellZ_ = attributes_.Int(LV_CELL_Z);
          ReadObject(packet);
          instance_.RaiseEvent(LV_EVENT_OBJECT_ADD);
          // LV_OBJECT_TYPE goes back to 0 after the event, so this object's type is not left
          // behind for later readers.
          attributes_.StoreInt(LV_OBJECT_TYPE, 0);
          return;
        case MSG_OBJECT_DELETE:
          // A delete stores identifiers only. It neither runs ReadObject nor updates cellX_ or
          // cellZ_.
          StoreVar(attributes_, LV_OBJECT_SESSION, packet, var::kSession);
          StoreVar(attributes_, LV_OBJECT_ID, packet, var::kObjectId);
          StoreVar(attributes_, LV_OBJECT_NUMBER, packet, var::kObjectNumber);
          StoreVar(attributes_, LV_CELL_X, packet, var::kCellX);
          StoreVar(attributes_, LV_CELL_Z, packet, var::kCellZ);
          StoreVar(attributes_, LV_CELL_SEQUENCE, packet, var::kCellSequence);
          instance_.RaiseEvent(LV_EVENT_OBJECT_DELETE);
          return;
        case MSG_QUERY_PARTIAL:
        case MSG_QUERY_COMPLETE:
          // Partial and complete answers both clear queryInProgress and count one answer.
          // LV_QUERY_COMPLETE tells the callback which kind arrived (1 for complete, 0 for
          // partial), and the callback always gets reason 0.
          queryInProgress = false;
          ++queryAnswers_;
          attributes_.StoreInt(LV_QUERY_COMPLETE, type == MSG_QUERY_COMPLETE ? 1 : 0);
          instance_.RaiseCallback(LV_CALLBACK_QUERY, 0);
          return;
        case MSG_CELL_NEXT:
          // Only the flag is cleared here; the break passes the packet on to the table row, which
          // stores the iterator and raises the cell-result callback.
          cellIterationInProgress = false;
          break;
        case MSG_WORLD_DISCONNECT: return OnWorldDisconnect(packet);
        case MSG_ADMIN_LOGIN:
          // Accepted before the callback runs, so it may send at once.
          if (serverAdmin_) {
            adminAnswered_ = true;
            adminReason_ = IntVar(packet, var::kReason);
            world_.loggedIn = adminReason_ == 0;
          }
          // Reaches HandlePlain even when serverAdmin_ is false, so the admin row's variables and
          // callback apply in both cases.
          break;
        case MSG_TERRAIN_DATA: return OnTerrainData(packet);
        case MSG_VOIP_DATA: break;  // below, shared with the voice connection
      }
      break;
    case ConnKind::kTransfer:
      // A transfer login result raises the connect callback before any shutdown, with the server's
      // reason.
      if (type == MSG_XFER_LOGIN) {
        transfer_.reason = IntVar(packet, var::kReason);
        transfer_.loggedIn = transfer_.reason == 0;
        instance_.RaiseCallback(LV_CALLBACK_XFER_CONNECT, transfer_.reason);
        if (transfer_.reason != 0) {
          // The reason is copied before Shutdown, and the checks below use the copy.
          int reason = transfer_.reason;
          transfer_.Shutdown();
          transfer_.retryTime = 0;
          attributes_.StoreInt(LV_XFER_SHOW_CAPABILITY, 0);
          // Only ejection and not-welcome are reported as a disconnect event with
          // LV_DISCONNECT_REASON. Other failures end with the callback alone.
          if (reason == LV_RC_EJECTED || reason == LV_RC_NOT_WELCOME) {
            attributes_.StoreInt(LV_DISCONNECT_REASON, reason);
            instance_.RaiseEvent(LV_EVENT_XFER_DISCONNECT);
          }
        } else {
          // After a successful login the transfer server is told the current world, or an empty
          // name when not in a world.
          SendTransferWorld(InWorld() ? worldName_ : "");
        }
        return;
      }
      if (type == MSG_XFER_WORLD) {
        // The capability resets to 0 first. It is set again only when the session, a non-empty
        // world name and the capability variable are all present; any one missing leaves it at 0.
        attributes_.StoreInt(LV_XFER_SHOW_CAPABILITY, 0);
        std::string world;
        packet.GetString(var::kWorldName, &world);
        if (HasInt(packet, var::kSession) && !world.empty() && HasInt(packet, var::kXferShowCapability))
          attributes_.StoreInt(LV_XFER_SHOW_CAPABILITY, IntVar(packet, var::kXferShowCapability));
        return;
      }
      return;
    case ConnKind::kVoice:
      if (type == MSG_VOIP_LOGIN) {
        voice_.reason = IntVar(packet, var::kReason);
        // These three reasons forget the voice server address and port. That blocks voice data
        // below and stops OnVoiceOpen from reopening until both are set again.
        if (voice_.reason == LV_RC_EJECTED || voice_.reason == LV_RC_NOT_WELCOME || voice_.reason == LV_RC_INVALID_WORLD) {
          voiceAddress_ = 0;
          voicePort_ = 0;
        }
        // A refused login shuts the voice connection and allows another try 10 seconds later.
        if (voice_.reason != 0) {
          voice_.Shutdown();
          voice_.retryTime = NowSeconds() + 10;
        } else {
          voice_.loggedIn = true;
        }
        return;
      }
      // The voice connection passes only voice data on; every other type it sends is dropped.
      if (type != MSG_VOIP_DATA) return;
      break;
  }
  if (type == MSG_VOIP_DATA) {
    // Voice data from the world or voice connection is dropped while no voice server address and
    // port are known.
    if (voiceAddress_ == 0 || voicePort_ == 0) return;
    StoreVar(attributes_, LV_VOIP_DATA, packet, var::kVoipData);
    instance_.RaiseEvent(LV_EVENT_VOIP_DATA);
    return;
  }
  HandlePlain(connection, packet);
}

// Handles every message that has a table row, in a fixed order: reason, variables, object payload,
// event, callback. The callback receives connection.reason, which a message refreshes only when
// its row sets the reason flag.
void CSessionEngine::HandlePlain(CLVPollBase &connection, const CLVPacket &packet) {
  auto it = PlainIndex().find(PlainKey(packet.type(), connection.kind()));
  if (it == PlainIndex().end()) return;
  const PlainRow &row = *it->second;
  if (row.reason) connection.reason = IntVar(packet, var::kReason);
  for (const VarAttr &f : row.vars) StoreVar(attributes_, f.attribute, packet, f.var);
  if (row.objectPayload) {
    // The packet's cell is copied to the attributes only when present. ReadObject itself uses the
    // packet's cell or cellX_ and cellZ_, never these attributes.
    if (HasInt(packet, var::kCellX)) attributes_.StoreInt(LV_CELL_X, IntVar(packet, var::kCellX));
    if (HasInt(packet, var::kCellZ)) attributes_.StoreInt(LV_CELL_Z, IntVar(packet, var::kCellZ));
    ReadObject(packet);
  }
  if (row.event >= 0) instance_.RaiseEvent(row.event);
  if (row.callback >= 0) instance_.RaiseCallback(row.callback, connection.reason);
}

// Fills the LV_OBJECT_* attributes from one object's variables. When the packet omits the cell,
// the last cell recorded by OnCellBegin or an object add is used.
void CSessionEngine::ReadObject(const CLVPacket &packet) {
  int cellX = HasInt(packet, var::kCellX) ? IntVar(packet, var::kCellX) : cellX_;
  int cellZ = HasInt(packet, var::kCellZ) ? IntVar(packet, var::kCellZ) : cellZ_;
  // Offsets within the cell plus the cell's corner, in 32-bit arithmetic.
  attributes_.StoreInt(LV_OBJECT_X, static_cast<int32_t>(static_cast<uint32_t>(IntVar(packet, var::kObjectX)) +
                                                         static_cast<uint32_t>(cellX) * 1000u));
  // Unsigned arithmetic makes wrap-around defined. For example, offset 250 in cell -3 gives 250 +
  // 4294964296, which is 4294964546 and casts to -2750.
  attributes_.StoreInt(LV_OBJECT_Z, static_cast<int32_t>(static_cast<uint32_t>(IntVar(packet, var::kObjectZ)) +
                                                         static_cast<uint32_t>(cellZ) * 1000u));
  // LV_OBJECT_ACTION is stored here and may be cleared by the type checks below, so this loop must
  // run first.
  const VarAttr fields[] = {
      {var::kObjectId, LV_OBJECT_ID},       {var::kObjectNumber, LV_OBJECT_NUMBER},
      {var::kObjectOwner, LV_OBJECT_OWNER}, {var::kObjectY, LV_OBJECT_Y},
      {var::kObjectYaw, LV_OBJECT_YAW},     {var::kObjectTilt, LV_OBJECT_TILT},
      {var::kObjectRoll, LV_OBJECT_ROLL},   {var::kObjectSync, LV_OBJECT_SYNC},
      {var::kObjectModel, LV_OBJECT_MODEL}, {var::kObjectDescription, LV_OBJECT_DESCRIPTION},
      {var::kObjectAction, LV_OBJECT_ACTION},
  };
  for (const VarAttr &f : fields) StoreVar(attributes_, f.attribute, packet, f.var);
  // The packet's build timestamp is used when present; otherwise the current time in seconds is
  // used.
  attributes_.StoreInt(LV_OBJECT_BUILD_TIMESTAMP, HasInt(packet, var::kObjectBuildTimestamp)
                                                      ? IntVar(packet, var::kObjectBuildTimestamp)
                                                      : static_cast<int32_t>(NowSeconds()));
  // The type is 0 when absent, and any value outside 0 to 6 becomes 1. For example, raw 9 or raw
  // -2 both give 1.
  int type = 0;
  if (HasInt(packet, var::kObjectType)) {
    int raw = IntVar(packet, var::kObjectType);
    type = raw >= 0 && raw <= 6 ? raw : 1;
  }
  // Types 2 to 6 carry data, kept to at most 4094 bytes, and an empty payload demotes the object
  // to type 1. Types 2 and 6 always lose their action; types 3 to 5 keep it only if it contains
  // "link". Types 0 and 1 have their data cleared.
  if (type > 1) {
    std::vector<uint8_t> data;
    packet.GetData(var::kObjectData, &data);
    data.resize(std::min<size_t>(data.size(), 4094));
    attributes_.StoreData(LV_OBJECT_DATA, data.data(), data.size());
    if (data.empty()) {
      type = 1;
    } else if (type == 2 || type == 6) {
      attributes_.StoreString(LV_OBJECT_ACTION, "");
    } else {
      const char *action = attributes_.String(LV_OBJECT_ACTION);
      if (action == nullptr || std::strstr(action, "link") == nullptr) attributes_.StoreString(LV_OBJECT_ACTION, "");
    }
  } else {
    attributes_.StoreData(LV_OBJECT_DATA, nullptr, 0);
  }
  attributes_.StoreInt(LV_OBJECT_TYPE, type);
}

void CSessionEngine::OnKeyPacket(CLVPollBase &connection, const CLVPacket &packet) {
  CLVProtocol &protocol = connection.protocol();
  int rc = protocol.HandleKeyPacket(packet);
  // Any output the key step produced is flushed before the result is checked, so it is sent even
  // when the step fails.
  connection.FlushProtocolOutput();
  // A nonzero result becomes the connection's reason and no login is sent.
  if (rc != 0) {
    connection.reason = rc;
    return;
  }
  // Only the seed completes the exchange; after an offer, flushing is all that happens.
  if (packet.type() != MSG_KEY_SEED) return;
  const bool secured = protocol.secured();
  switch (connection.kind()) {
    case ConnKind::kUniverse:
      // createPending_ is cleared on the first secured seed, so the create callback fires at most
      // once, and only when creation was asynchronous.
      if (secured && createPending_) {
        createPending_ = false;
        if (createAsync_) instance_.RaiseCallback(LV_CALLBACK_CREATE, 0);
      }
      break;
    case ConnKind::kWorld:
      // A seed that leaves the protocol unsecured sets LV_RC_MUST_UPGRADE. A secured one marks the
      // world connected and sends the admin or the world login, chosen by serverAdmin_.
      world_.reason = secured ? 0 : LV_RC_MUST_UPGRADE;
      if (secured) {
        instance_.worldConnected = true;
        if (serverAdmin_)
          SendAdminLogin();
        else
          SendWorldLogin();
      }
      break;
    case ConnKind::kTransfer:
    case ConnKind::kVoice: {
      connection.reason = secured ? 0 : LV_RC_MUST_UPGRADE;
      if (!secured) break;
      // The transfer and voice logins differ only in their ticket and in how
      // they carry the login name.
      const bool transfer = connection.kind() == ConnKind::kTransfer;
      // Each login sends its own ticket, saved earlier by OnTransferOpen or OnVoiceOpen.
      const std::vector<uint8_t> &ticket = transfer ? transferTicket_ : voiceTicket_;
      CLVPacket login(transfer ? MSG_XFER_LOGIN : MSG_VOIP_LOGIN);
      login.AddData(transfer ? var::kXferTicket : var::kVoipTicket, ticket.data(), ticket.size());
      login.AddInt(var::kSession, sessionNumber_);
      login.AddInt(var::kLoginOwner, citizenNumber_);
      login.AddInt(var::kMachineId, static_cast<int32_t>(instance_.machineId));
      login.AddInt(var::kBuildNumber, LV_BUILD);
      login.AddInt(var::kLoginConstant3, 3);
      const char *name = attributes_.String(LV_LOGIN_NAME);
      // A missing login name is sent as an empty string. Only the transfer login adds brackets,
      // for example "abc" becomes "[abc]".
      std::string loginName = name ? name : "";
      if (transfer)
        login.AddString(var::kLoginName, "[" + loginName + "]");
      else
        login.AddString(kVoipLoginName, loginName);
      connection.SendPacket(login);
      break;
    }
  }
}

// Stores the login results. The universe counts as logged in exactly when the session number is
// nonzero, whatever the reason says.
void CSessionEngine::OnLoginReply(const CLVPacket &packet) {
  universe_.reason = IntVar(packet, var::kReason);
  const VarAttr results[] = {{59, LV_CITIZEN_NUMBER}, {50, LV_CITIZEN_BETA},         {302, LV_CITIZEN_TRIAL},
                             {62, LV_CITIZEN_TIME_LEFT}, {301, LV_CITIZEN_PRIVACY},   {226, LV_CITIZEN_PAV_ENABLED},
                             {227, LV_CITIZEN_CAV_ENABLED}, {373, LV_CITIZEN_PWD_EXP}, {58, LV_CITIZEN_NAME},
                             {99, LV_LOGIN_PRIVILEGE_NAME}};
  for (const VarAttr &f : results) StoreVar(attributes_, f.attribute, packet, f.var);
  sessionNumber_ = IntVar(packet, var::kSession);
  citizenNumber_ = attributes_.Int(LV_CITIZEN_NUMBER);
  universe_.loggedIn = sessionNumber_ != 0;
  instance_.session = sessionNumber_;
  instance_.loggedIn = universe_.loggedIn;
  const char *citizenName = attributes_.String(LV_CITIZEN_NAME);
  const char *loginName = attributes_.String(LV_LOGIN_NAME);
  // clientKind_ takes the first character of the citizen name when it is non-empty, otherwise of
  // the login name, and otherwise 0.
  clientKind_ = citizenName && *citizenName ? citizenName[0] : loginName ? loginName[0] : 0;
  // With a login callback registered, the reason is delivered to it and then zeroed. Without one,
  // the reason stays in universe_.reason.
  if (instance_.callbacks[LV_CALLBACK_LOGIN] != nullptr) {
    instance_.RaiseCallback(LV_CALLBACK_LOGIN, universe_.reason);
    universe_.reason = 0;
  }
  if (!universe_.loggedIn) return;
  // After a re-login, a world still named in worldName_ is left and entered again.
  if (!worldName_.empty()) {
    LeaveWorld();
    StartEntry();
  }
  if (instance_.callbacks[LV_CALLBACK_LOGIN] != nullptr) transfer_.retryTime = NowSeconds() + 11;
}

// A failed lookup reports the enter callback, stores LV_RC_CONNECTION_LOST and arms the watchdog
// 10 seconds ahead. A successful one connects to the world server it names.
void CSessionEngine::OnWorldLookupReply(const CLVPacket &packet) {
  universe_.reason = IntVar(packet, var::kReason);
  if (universe_.reason != 0) {
    attributes_.StoreString(LV_WORLD_NAME, worldName_.c_str());
    entering_ = false;
    instance_.RaiseCallback(LV_CALLBACK_ENTER, universe_.reason);
    world_.reason = LV_RC_CONNECTION_LOST;
    ArmWatchdog(NowSeconds() + 10);
    return;
  }
  worldAddress_ = static_cast<uint32_t>(IntVar(packet, var::kWorldServerAddress));
  // The port keeps its low 16 bits; for example, 70000 becomes 4464.
  worldPort_ = IntVar(packet, var::kWorldServerPort) & 0xFFFF;
  packet.GetData(var::kWorldTicket, &worldTicket_);
  // The ticket keeps at most 255 bytes.
  worldTicket_.resize(std::min<size_t>(worldTicket_.size(), 255));
  attributes_.StoreString(LV_WORLD_NAME, worldName_.c_str());
  ArmWatchdog(NowSeconds() + 10);
  // The connection is attempted at most twice, the second time only if the first returns nonzero.
  // When both fail, the world reason becomes LV_RC_CONNECTION_LOST, and the watchdog armed above
  // is already running.
  if (world_.Open(worldAddress_, worldPort_) != 0 && world_.Open(worldAddress_, worldPort_) != 0) {
    world_.reason = LV_RC_CONNECTION_LOST;
  }
}

void CSessionEngine::OnEnterReply(const CLVPacket &packet) {
  int reason = IntVar(packet, var::kReason);
  world_.reason = reason;
  enterResult_ = reason;
  enterReplied_ = true;
  world_.loggedIn = reason == 0;
  entering_ = false;
  // Pending world requests are cleared before the callback, so the callback starts with none
  // outstanding.
  ClearWorldRequests();
  instance_.RaiseCallback(LV_CALLBACK_ENTER, reason);
  // The enter callback may destroy the instance, so nothing more runs after that.
  if (instance_.destroyed) return;
  // On success: raise the world attributes event, report state if it was reported before, tell the
  // transfer server the world, and restart voice with a retry 10 seconds later.
  if (reason == 0) {
    enteredOnce_ = true;
    instance_.RaiseEvent(LV_EVENT_WORLD_ATTRIBUTES);
    if (stateReported_ && InWorld()) ReportState();
    SendTransferWorld(worldName_);
    voice_.Shutdown();
    voice_.retryTime = NowSeconds() + 10;
  } else if (reason == LV_RC_EJECTED || reason == LV_RC_NOT_WELCOME) {
    LeaveWorld();
    worldName_.clear();
    // The reason is set again after LeaveWorld so the value left is the ejection reason. Clearing
    // worldName_ prevents automatic re-entry.
    world_.reason = reason;
    attributes_.StoreInt(LV_DISCONNECT_REASON, reason);
    instance_.RaiseEvent(LV_EVENT_WORLD_DISCONNECT);
  } else {
    // Any other refusal counts as a lost connection and is retried through the watchdog.
    world_.reason = LV_RC_CONNECTION_LOST;
    ArmWatchdog(NowSeconds() + 10);
  }
}

void CSessionEngine::OnUniverseAttributes(const CLVPacket &packet) {
  // Every universe attribute is reset before storing, so one missing from this packet does not
  // keep an old value.
  for (const IndexedAttribute &entry : UniverseAttributes()) ResetIndexed(attributes_, entry);
  for (const IndexedAttribute &entry : UniverseAttributes()) StoreIndexed(attributes_, entry, packet, entry.index);
  const char *cavPath = attributes_.String(LV_UNIVERSE_CAV_PATH);
  // CAV is allowed only with a non-empty CAV path, plus either a tourist with tourists allowed or
  // a bot with bots allowed.
  universeAllowsCav_ = cavPath && *cavPath &&
                       ((IsTourist() && attributes_.Int(LV_UNIVERSE_ALLOW_TOURISTS_CAV)) ||
                        (IsBot() && attributes_.Int(LV_UNIVERSE_ALLOW_BOTS_CAV)));
  instance_.RaiseEvent(LV_EVENT_UNIVERSE_ATTRIBUTES);
}

void CSessionEngine::OnWorldAttributes(const CLVPacket &packet) {
  int sender = IntVar(packet, var::kAttribSenderSession);
  attributes_.StoreInt(LV_ATTRIB_SENDER_SESSION, sender);
  // With sender session 0, defaults are applied first, so text attributes missing from the packet
  // fall back to them. Otherwise missing text attributes keep their current values.
  if (sender == 0) ApplyWorldDefaults(attributes_);
  for (const IndexedAttribute &entry : WorldAttributes()) StoreIndexed(attributes_, entry, packet, entry.index);
  // Each of the 12 rights strings is parsed into rights_ and written back in normalised form, so
  // readers see the same form that rights_ holds.
  for (int kind = 1; kind <= 12; ++kind) {
    rights_[kind].Parse(attributes_.String(kRightsAttributes[kind]));
    attributes_.StoreString(kRightsAttributes[kind], rights_[kind].Normalised().c_str());
  }
}

void CSessionEngine::OnWorldCapabilities(const CLVPacket &packet) {
  for (const IndexedAttribute &entry : WorldCapabilities()) {
    std::string text;
    if (packet.GetString(entry.index, &text)) attributes_.StoreFromText(entry.attribute, text.c_str());
  }
  // While entering, no event is raised here; OnEnterReply raises the world attributes event once
  // entry succeeds.
  if (InWorld() && !entering_) instance_.RaiseEvent(LV_EVENT_WORLD_ATTRIBUTES);
}

// Stores the cell header, then polls the world connection until the cell ends. MSG_CELL_OBJECT and
// MSG_CELL_END for this cell are handled while this call is still running.
void CSessionEngine::OnCellBegin(const CLVPacket &packet) {
  StoreVar(attributes_, LV_CELL_X, packet, var::kCellX);
  StoreVar(attributes_, LV_CELL_Z, packet, var::kCellZ);
  StoreVar(attributes_, LV_CELL_SEQUENCE, packet, var::kCellSequence);
  StoreVar(attributes_, LV_CELL_SIZE, packet, var::kCellSize);
  cellX_ = attributes_.Int(LV_CELL_X);
  cellZ_ = attributes_.Int(LV_CELL_Z);
  cellEnded_ = false;
  instance_.RaiseEvent(LV_EVENT_CELL_BEGIN);
  // The rest of the cell is delivered inside this dispatch. The nesting is
  // bounded: a cell that begins inside a cell is not waited for again.
  if (cellDepth_ >= kMaxCellNesting) return;
  // The loop leaves only through its condition or a break, so the decrement below always balances
  // this increment.
  ++cellDepth_;
  auto start = std::chrono::steady_clock::now();
  // Stops on cell end, instance destruction, disconnection, a nonzero poll result or 10 seconds,
  // sleeping 1 millisecond between polls.
  while (!cellEnded_ && !instance_.destroyed && world_.Connected()) {
    if (world_.PollRounds(NowSeconds()) != 0) break;
    if (cellEnded_) break;
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(10000)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  --cellDepth_;
}

void CSessionEngine::OnWorldDisconnect(const CLVPacket &packet) {
  int reason = IntVar(packet, var::kDisconnectReason);
  attributes_.StoreInt(LV_DISCONNECT_REASON, reason);
  // A zero reason only updates LV_DISCONNECT_REASON and raises no event.
  if (reason == 0) return;
  if (world_.loggedIn) {
    // The check uses the world reason held before this message. Otherwise the transfer server is
    // told the world is empty, the world connection is shut, and voice and transfer retry times
    // drop to 0.
    if (world_.reason == LV_RC_EJECTED || world_.reason == LV_RC_NOT_WELCOME) {
      LeaveWorld();
    } else {
      SendTransferWorld("");
      attributes_.StoreInt(LV_CITRIGHT_TYPES, 0);
      world_.Shutdown();
      instance_.worldConnected = false;
      voice_.retryTime = 0;
      transfer_.retryTime = 0;
    }
    ClearWorldRequests();  // whatever the world was asked will not be answered
  }
  world_.reason = reason;
  if (reason == LV_RC_EJECTED || reason == LV_RC_NOT_WELCOME) worldName_.clear();  // no automatic re-entry
  instance_.RaiseEvent(LV_EVENT_WORLD_DISCONNECT);
}

// The old transfer connection is always shut first. refuse records the reason, allows a retry 11
// seconds later and raises the connect callback.
void CSessionEngine::OnTransferOpen(const CLVPacket &packet) {
  transfer_.Shutdown();
  attributes_.StoreInt(LV_XFER_SHOW_CAPABILITY, 0);
  universe_.reason = IntVar(packet, var::kReason);
  auto refuse = [this](int reason) {
    transfer_.reason = reason;
    transfer_.retryTime = NowSeconds() + 11;
    instance_.RaiseCallback(LV_CALLBACK_XFER_CONNECT, reason);
  };
  // A universe refusal is handed to the transfer side, and universe_.reason is zeroed.
  if (universe_.reason != 0) {
    int reason = universe_.reason;
    universe_.reason = 0;
    return refuse(reason);
  }
  auto address = static_cast<uint32_t>(IntVar(packet, var::kXferServerAddress));
  int port = IntVar(packet, var::kXferServerPort);
  packet.GetData(var::kXferTicket, &transferTicket_);
  // The address must be neither 0 nor all ones, the port nonzero, and the ticket exactly 255
  // bytes; otherwise the open is refused with LV_RC_SERVER_NOT_STARTED.
  if (address == 0 || address == 0xFFFFFFFFu || port == 0 || transferTicket_.size() != 255)
    return refuse(LV_RC_SERVER_NOT_STARTED);
  attributes_.StoreInt(LV_XFER_DISCONNECT_REASON, 0);
  transfer_.Open(address, port & 0xFFFF);
}

// The retry time is set 10 seconds ahead before any check, so every failure below waits that long.
void CSessionEngine::OnVoiceOpen(const CLVPacket &packet) {
  voice_.Shutdown();
  universe_.reason = IntVar(packet, var::kReason);
  voice_.retryTime = NowSeconds() + 10;
  if (universe_.reason != 0) {
    voice_.reason = universe_.reason;
    universe_.reason = 0;
    return;
  }
  packet.GetData(var::kVoipTicket, &voiceTicket_);
  if (voiceTicket_.size() != 255) {
    voice_.reason = LV_RC_SERVER_NOT_STARTED;
    return;
  }
  voice_.reason = 0;
  // The voice connection opens only once a voice server address and port are known. A valid ticket
  // without them just stores reason 0.
  if (voiceAddress_ != 0 && voicePort_ != 0) voice_.Open(voiceAddress_, voicePort_);
}

}  // namespace lv
