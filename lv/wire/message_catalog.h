// The protocol's message catalogue: every message type the library sends or
// understands, the variables each one carries in each direction, and the
// positional attribute families. Plain constant data shared by the client
// and by test servers; nothing here touches a packet.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace lv::wire {

// Value type codes exactly as a variable header carries them.
enum class CatalogType : std::uint8_t {
  None = 0,
  Byte = 1,
  Int = 2,
  Float = 3,
  String = 4,
  Data = 5,
  Int64 = 6,
  Double = 7,
  LargeData = 8,
};

// A set of value types, bit n standing for type n. A few variables travel in
// more than one type (a terrain block as data, a single value as int).
using TypeSet = std::uint16_t;
constexpr TypeSet TypeBit(CatalogType type) { return TypeSet(1u << static_cast<unsigned>(type)); }
constexpr bool HasType(TypeSet set, CatalogType type) { return (set & TypeBit(type)) != 0; }

// The four kinds of connection, numbered as the packet handler knows them.
enum class ConnectionKind : std::uint8_t { Universe = 1, World = 2, Transfer = 3, Voice = 4 };
using ConnectionSet = std::uint8_t;
constexpr ConnectionSet ConnectionBit(ConnectionKind kind) {
  return ConnectionSet(1u << static_cast<unsigned>(kind));
}
constexpr ConnectionSet kAllConnections =
    ConnectionBit(ConnectionKind::Universe) | ConnectionBit(ConnectionKind::World) |
    ConnectionBit(ConnectionKind::Transfer) | ConnectionBit(ConnectionKind::Voice);

// Message type numbers.
enum MessageType : std::uint16_t {
  MSG_KEY_OFFER = 1,
  MSG_KEY_SEED = 2,
  MSG_ADDRESS = 5,
  MSG_ATTRIBUTES = 6,
  MSG_ATTRIBUTES_CHANGE = 7,
  MSG_ATTRIBUTES_RESET = 8,
  MSG_AVATAR_ADD = 9,
  MSG_AVATAR_CHANGE = 10,
  MSG_AVATAR_CLICK = 11,
  MSG_AVATAR_DELETE = 12,
  MSG_AVATAR_SET = 13,
  MSG_BOTGRAM = 14,
  MSG_BOTGRAM_RESULT = 15,
  MSG_WORLD_CAPABILITIES = 16,
  MSG_CELL_BEGIN = 17,
  MSG_CELL_END = 18,
  MSG_CELL_NEXT = 19,
  MSG_CELL_OBJECT = 20,
  MSG_CITIZEN_ADD = 21,
  MSG_CITIZEN_INFO = 22,
  MSG_CITIZEN_BY_NAME = 23,
  MSG_CITIZEN_BY_NUMBER = 24,
  MSG_CITIZEN_CHANGE = 25,
  MSG_CITIZEN_DELETE = 26,
  MSG_CITIZEN_NEXT = 27,
  MSG_CITIZEN_PREVIOUS = 28,
  MSG_CITIZEN_RESULT = 29,
  MSG_CONSOLE_MESSAGE = 30,
  MSG_REPLY_31 = 31,
  MSG_CONTACT_STATE = 34,
  MSG_ENTER = 35,
  MSG_HELLO = 36,
  MSG_HEARTBEAT = 37,
  MSG_LICENSE_ADD = 39,
  MSG_LICENSE_INFO = 40,
  MSG_LICENSE_ATTRIBUTES = 41,
  MSG_LICENSE_CHANGE = 42,
  MSG_LICENSE_DELETE = 43,
  MSG_LICENSE_NEXT = 44,
  MSG_LICENSE_PREVIOUS = 45,
  MSG_LICENSE_RESULT = 46,
  MSG_LOGIN = 47,
  MSG_SAY = 48,
  MSG_OBJECT_ADD = 49,
  MSG_OBJECT_CHANGE = 50,
  MSG_OBJECT_CLICK = 51,
  MSG_OBJECT_DELETE = 52,
  MSG_DELETE_ALL_OBJECTS = 53,
  MSG_OBJECT_LOAD = 54,
  MSG_OBJECT_RESULT = 55,
  MSG_OBJECT_SELECT = 56,
  MSG_QUERY = 57,
  MSG_QUERY_5X5 = 58,
  MSG_QUERY_PARTIAL = 59,
  MSG_QUERY_COMPLETE = 60,
  MSG_RELOAD_REGISTRY = 61,
  MSG_ADMIN_LOGIN = 62,
  MSG_ADMIN_WORLD_ADD = 65,
  MSG_ADMIN_WORLD_CHANGE = 66,
  MSG_ADMIN_WORLD_DELETE = 67,
  MSG_ADMIN_WORLD_LIST = 68,
  MSG_ADMIN_WORLD_LIST_END = 69,
  MSG_ADMIN_WORLD_RESULT = 70,
  MSG_ADMIN_WORLD_SET = 71,
  MSG_ADMIN_WORLD_START = 72,
  MSG_ADMIN_WORLD_STOP = 73,
  MSG_STATE_CHANGE = 74,
  MSG_TELEGRAM = 75,
  MSG_PROBE_REPLY = 76,
  MSG_PROBE = 77,
  MSG_REPLY_78 = 78,
  MSG_TELEPORT = 79,
  MSG_TERRAIN_BEGIN = 80,
  MSG_TERRAIN_CHANGED = 81,
  MSG_TERRAIN_DATA = 82,
  MSG_TERRAIN_DELETE_ALL = 83,
  MSG_TERRAIN_END = 84,
  MSG_TERRAIN_LOAD_NODE = 85,
  MSG_TERRAIN_NEXT = 86,
  MSG_TERRAIN_QUERY = 87,
  MSG_TERRAIN_SET = 88,
  MSG_TOOLBAR_CLICK = 89,
  MSG_URL = 90,
  MSG_URL_CLICK = 91,
  MSG_USER_LIST = 92,
  MSG_USER_LIST_END = 93,
  MSG_VOIP_DATA = 94,
  MSG_WHISPER = 95,
  MSG_WORLD_LIST = 96,
  MSG_WORLD_LIST_END = 97,
  MSG_WORLD_LOOKUP = 98,
  MSG_GREETING = 101,
  MSG_JOIN = 103,
  MSG_JOIN_REPLY = 104,
  MSG_SEND_FILE = 105,
  MSG_REPLY_106 = 106,
  MSG_NOISE = 107,
  MSG_WORLD_ATTRIBUTES_SEND = 108,
  MSG_CAMERA_SET = 109,
  MSG_BOTMENU = 110,
  MSG_BOTMENU_RESULT = 111,
  MSG_EJECTION = 112,
  MSG_EJECTION_ADD = 113,
  MSG_EJECTION_DELETE = 114,
  MSG_EJECTION_LOOKUP = 115,
  MSG_EJECTION_NEXT = 116,
  MSG_EJECTION_PREVIOUS = 117,
  MSG_EJECTION_RESULT = 118,
  MSG_WORLD_DISCONNECT = 119,
  MSG_OBJECT_BUMP = 120,
  MSG_CAV_DEFINITION_CHANGE = 127,
  MSG_CAV = 128,
  MSG_CAV_CHANGE = 129,
  MSG_CAV_DELETE = 130,
  MSG_CAV_RESULT = 131,
  MSG_ENTITY_ADD = 144,
  MSG_ENTITY_DELETE = 145,
  MSG_MOVER_SET_POSITION = 146,
  MSG_MOVER_SET_STATE = 147,
  MSG_MOVER_RIDER_ADD = 148,
  MSG_MOVER_RIDER_DELETE = 149,
  MSG_MOVER_RIDER_CHANGE = 150,
  MSG_MOVER_LINKS = 151,
  MSG_EVENT_MASK = 153,
  MSG_AVATAR_RELOAD = 159,
  MSG_WORLD_INSTANCE_SET = 160,
  MSG_WORLD_INSTANCE_GET = 161,
  MSG_ADMIN_WORLD_INSTANCE_SET = 162,
  MSG_HUD_CREATE = 164,
  MSG_HUD_CLICK = 165,
  MSG_HUD_DESTROY = 166,
  MSG_HUD_CLEAR = 167,
  MSG_HUD_RESULT = 168,
  MSG_AVATAR_LOCATION = 169,
  MSG_OBJECT_QUERY = 170,
  MSG_XFER_OPEN = 171,
  MSG_XFER_LOGIN = 172,
  MSG_XFER_WORLD = 175,
  MSG_LASER_BEAM = 183,
  MSG_VOIP_OPEN = 184,
  MSG_VOIP_LOGIN = 185,
  MSG_OBJECT_ADD_SESSION = 189,
  MSG_OBJECT_DELETE_SESSION = 190,
  MSG_ADMIN_WORLD_GET = 191,
  MSG_LISTEN = 211,
  MSG_REPLY_215 = 215,
};

// Variable ids. One numbering serves every message; each id is named after
// the first attribute it carries, or after its role when it carries none.
// Positional families (indexed attributes, capabilities, query grids) reuse
// the small ids 0 to 211 by position and are not listed here.
namespace var {
enum Id : std::uint16_t {
  kAddressedSession = 0,
  kPluginString = 1,
  kUniverseAttributeText = 4,
  kMachineId = 6,
  kVoipData = 16,
  kBotmenuAnswer = 17,
  kAddress = 26,
  kAvatarCitizen = 27,
  kAvatarGesture = 28,
  kAvatarName = 29,
  kAvatarPitch = 30,
  kAvatarPrivilege = 31,
  kAvatarSession = 32,
  kAvatarState = 33,
  kAvatarType = 34,
  kAvatarVersion = 35,
  kX = 36,
  kY = 37,
  kYaw = 38,
  kZ = 39,
  kBotgramFrom = 40,
  kBotgramFromName = 41,
  kBotgramText = 42,
  kBotgramTo = 43,
  kBotgramType = 44,
  kCellCombine = 45,
  kCellIterator = 46,
  kCellSize = 47,
  kCellX = 48,
  kCellZ = 49,
  kCitizenBeta = 50,
  kCitizenBotLimit = 51,
  kCitizenComment = 52,
  kCitizenEmail = 53,
  kCitizenEnabled = 54,
  kCitizenExpirationTime = 55,
  kCitizenImmigrationTime = 56,
  kCitizenLastLogin = 57,
  kCitizenName = 58,
  kCitizenNumber = 59,
  kCitizenPassword = 60,
  kCitizenPrivilegePassword = 61,
  kCitizenTimeLeft = 62,
  kCitizenTotalTime = 63,
  kCitizenUrl = 64,
  kClickedName = 65,
  kClickedSession = 66,
  kLoginConstant3 = 67,
  kBuildNumber = 68,
  kConsoleBlue = 69,
  kConsoleBold = 70,
  kConsoleGreen = 71,
  kConsoleItalics = 72,
  kConsoleRed = 73,
  kContactMore = 74,
  kContactName = 75,
  kContactNumber = 76,
  kContactOptions = 77,
  kContactState = 78,
  kContactWorld = 79,
  kKeyExchange = 80,
  kLicenseComment = 81,
  kLicenseCreationTime = 82,
  kLicenseEmail = 83,
  kLicenseExpirationTime = 84,
  kLicenseHidden = 85,
  kLicenseLastAddress = 86,
  kLicenseLastStart = 87,
  kWorldName = 88,
  kLicensePassword = 90,
  kLicenseRange = 91,
  kLicenseAllowTourists = 92,
  kLicenseUsers = 93,
  kLoginApplication = 94,
  kLoginEmail = 95,
  kLoginName = 96,
  kLoginOwner = 97,
  kLoginPrivilegeName = 99,
  kPrivilegeDigest = 101,
  kChatMessage = 102,
  kChatType = 103,
  kObjectAction = 104,
  kObjectBuildTimestamp = 105,
  kObjectOwner = 106,
  kObjectDescription = 107,
  kObjectModel = 108,
  kObjectNumber = 109,
  kObjectChangeId = 110,
  kObjectOldX = 111,
  kObjectOldZ = 112,
  kObjectRoll = 113,
  kObjectTilt = 114,
  kObjectX = 115,
  kObjectY = 116,
  kObjectYaw = 117,
  kObjectZ = 118,
  kAdminPassword = 119,
  kFileSession = 120,
  kReason = 121,
  kQuerySectorX = 122,
  kQuerySectorZ = 123,
  kCellSequence = 124,
  kServerCaretakers = 125,
  kServerEnabled = 126,
  kServerExpiration = 127,
  kServerId = 128,
  kServerMaxUsers = 129,
  kServerMore = 130,
  kServerName = 131,
  kServerObjects = 132,
  kServerPassword = 133,
  kServerRegistry = 134,
  kServerSize = 135,
  kServerStartRc = 136,
  kServerState = 137,
  kServerTerrainNodes = 138,
  kServerUsers = 139,
  kSession = 140,
  kTelegramFrom = 141,
  kTelegramText = 142,
  kTelegramMore = 143,
  kTelegramSent = 144,
  kTeleportWarp = 146,
  kTeleportWorld = 147,
  kTeleportX = 148,
  kTeleportY = 149,
  kTeleportYaw = 150,
  kTeleportZ = 151,
  kTerrainComplete = 152,
  kTerrainHeightCount = 153,
  kTerrainHeights = 154,
  kTerrainAllHeights = 156,
  kTerrainAllTextures = 157,
  kTerrainNodeX = 158,
  kTerrainNodeZ = 159,
  kTerrainPageX = 160,
  kTerrainPageZ = 161,
  kTerrainSequence = 162,
  kTerrainHalfNodeSize = 163,
  kTerrainTextureCount = 164,
  kTerrainTextures = 165,
  kTerrainSetX = 166,
  kTerrainSetZ = 167,
  kToolbarId = 168,
  kToolbarSession = 169,
  kUrlName = 172,
  kUrlPost = 173,
  kUrlTarget = 174,
  kUrlTarget3d = 175,
  kUserlistAddress = 176,
  kUserlistCitizen = 177,
  kUserlistEmail = 178,
  kUserlistId = 180,
  kUserlistMore = 181,
  kUserlistName = 182,
  kUserlistPrivilege = 183,
  kUserListContinuation = 184,
  kUserlistState = 185,
  kUserlistWorld = 186,
  kWorldServerAddress = 188,
  kServerBuild = 189,
  kWorldTicket = 190,
  kWorldServerPort = 191,
  kWorldlistMore = 193,
  kWorldlistName = 194,
  kWorldlistRating = 195,
  kWorldListContinuation = 196,
  kWorldlistStatus = 197,
  kWorldlistUsers = 198,
  kGlobalEntry = 200,
  kSoundName = 202,
  kCameraLocationType = 203,
  kCameraLocationObject = 204,
  kCameraLocationSession = 205,
  kCameraTargetType = 206,
  kCameraTargetObject = 207,
  kCameraTargetSession = 208,
  kAvatarLock = 209,
  kAvatarFlags = 210,
  kLoginConstant393223 = 211,
  kBotmenuToSession = 212,
  kBotmenuFromSession = 213,
  kBotmenuFromName = 214,
  kEjectionType = 215,
  kEjectionAddress = 216,
  kEjectionCreationTime = 217,
  kEjectionExpirationTime = 218,
  kEjectionComment = 219,
  kEjectDuration = 220,
  kDisconnectReason = 221,
  kObjectSync = 222,
  kObjectType = 223,
  kObjectData = 224,
  kObjectId = 225,
  kCitizenPavEnabled = 226,
  kCitizenCavEnabled = 227,
  kWorldlistBots = 229,
  kCitizenSession = 231,
  kCitizenOnlineState = 232,
  kCavCitizen = 233,
  kCavDefinition = 234,
  kCavSession = 235,
  kEntityType = 244,
  kEntityId = 245,
  kEntityState = 246,
  kEntityFlags = 247,
  kEntityX = 248,
  kEntityY = 249,
  kEntityZ = 250,
  kEntityYaw = 251,
  kEntityPitch = 252,
  kEntityRoll = 253,
  kEntityOwnerSession = 254,
  kEntityOwnerCitizen = 255,
  kAvatarDistance = 256,
  kAvatarAngle = 257,
  kAvatarYDelta = 258,
  kAvatarYawDelta = 259,
  kAvatarPitchDelta = 260,
  kEventMask = 262,
  kLicenseVoip = 263,
  kLicensePlugins = 264,
  kAvatarWorldInstance = 279,
  kServerInstance = 280,
  kEntityModelNum = 281,
  kHudElementType = 282,
  kHudElementId = 283,
  kHudElementSession = 284,
  kHudElementOrigin = 285,
  kHudElementX = 286,
  kHudElementY = 287,
  kHudElementZ = 288,
  kHudElementFlags = 289,
  kHudElementText = 290,
  kHudElementColor = 291,
  kHudElementOpacity = 292,
  kHudElementSizeX = 293,
  kHudElementSizeY = 294,
  kHudElementSizeZ = 295,
  kHudElementClickX = 296,
  kHudElementClickY = 297,
  kHudElementClickZ = 298,
  kHudElementTextureOffsetX = 299,
  kHudElementTextureOffsetY = 300,
  kCitizenPrivacy = 301,
  kCitizenTrial = 302,
  kObjectCallbackReference = 303,
  kObjectSessionTo = 304,
  kXferTicket = 305,
  kXferServerAddress = 307,
  kXferServerPort = 308,
  kXferWorldName = 315,
  kLicenseXferShowRights = 328,
  kXferShowCapability = 329,
  kLaserBeamSourceType = 331,
  kLaserBeamSourceId = 332,
  kLaserBeamSourceX = 333,
  kLaserBeamSourceY = 334,
  kLaserBeamSourceZ = 335,
  kLaserBeamTargetType = 336,
  kLaserBeamTargetId = 337,
  kLaserBeamTargetX = 338,
  kLaserBeamTargetY = 339,
  kLaserBeamTargetZ = 340,
  kLaserBeamStyle = 341,
  kLaserBeamColor = 342,
  kLaserBeamDefinition = 343,
  kVoipTicket = 344,
  kVoipLoginName = 348,
  kAvatarZone = 349,
  kLicenseShop = 372,
  kCitizenPwdExp = 373,
  kCitizenSecPassword = 375,
  kChatChannel = 376,
  kCitrightTypes = 377,
  kLicenseOwner = 378,
  kChatTargetTypes = 394,
  kChatTargetSession = 395,
  kCitizenHash = 396,
  kLicenseLastPort = 397,
  kLicenseLastStop = 398,
  kContactLastSeen = 399,
  kAttribSenderSession = 61441,
};
}  // namespace var

struct VariableInfo {
  std::uint16_t id;
  TypeSet types;             // every type the variable travels in
  CatalogType primaryType;   // the usual one
  const char *name;          // the var::k name without the k
  const char *meaning;       // what it carries; the attributes it feeds or comes from
};

// One variable of a message layout. A fixed variable always carries `value`.
struct VarRef {
  std::uint16_t id;
  TypeSet types;
  bool fixed;
  std::int32_t value;
};

// What follows the listed variables of a layout.
enum class Tail : std::uint8_t {
  None,
  ObjectPayload,                // type, action, model, description, data, as the object type needs
  CellObject,                   // the object variables of MSG_CELL_OBJECT
  QueryGrid3x3,                 // ids 0 to 8: sector sequence numbers, row by row
  QueryGrid5x5,                 // ids 0 to 24: likewise
  UniverseAttributes,           // id = universe attribute index
  WorldAttributes,              // id = world attribute index
  WorldAttributesAfterSession,  // id = world attribute index + 1 (id 0 is the session)
  WorldCapabilities,            // id = capability index
};

// A message as the library builds it. `operations` names the exports that
// send it; "" when the library sends it on its own (key exchange, login and
// entry, heartbeats, answers to probes and greetings).
struct SentLayout {
  std::span<const VarRef> vars;
  Tail tail;
  const char *operations;
};

// What the library reads from the message on one kind of connection.
struct ReceivedLayout {
  ConnectionKind connection;
  std::span<const VarRef> vars;
  Tail tail;
};

struct MessageInfo {
  std::uint16_t type;
  const char *name;
  std::uint8_t sendVersion;   // header version the library sends it with; 0: never sent
  ConnectionSet receivedOn;   // connections on which the library handles it
  std::span<const SentLayout> sent;          // empty when the library never sends it
  std::span<const ReceivedLayout> received;  // one entry per connection of receivedOn

  bool SentByClient() const { return !sent.empty(); }
  bool ReceivedOn(ConnectionKind kind) const { return (receivedOn & ConnectionBit(kind)) != 0; }
};

// An attribute of a positional family: the variable id is derived from the
// index. Values travel as text, except object passwords, which travel as data.
struct IndexedAttribute {
  std::uint16_t index;
  int attribute;  // enum lv_attribute
  const char *name;
  bool asData;
  bool inWorldAttributesSend;  // world family only: MSG_WORLD_ATTRIBUTES_SEND carries it
};

inline constexpr int kUniverseAttributeSlots = 34;  // indices 19 to 21 are unused
inline constexpr int kWorldAttributeSlots = 212;
inline constexpr int kWorldCapabilitySlots = 7;
inline constexpr int kQueryGrid3x3Count = 9;
inline constexpr int kQueryGrid5x5Count = 25;

// All messages, ascending by type.
std::span<const MessageInfo> Messages();
const MessageInfo *FindMessage(std::uint16_t type);
const MessageInfo *FindMessage(std::string_view name);
// The layout the library reads on `kind`, or null when it ignores the message there.
const ReceivedLayout *FindReceived(const MessageInfo &message, ConnectionKind kind);

// All variables, ascending by id.
std::span<const VariableInfo> Variables();
const VariableInfo *FindVariable(std::uint16_t id);

// The variables a Tail::ObjectPayload or Tail::CellObject stands for.
std::span<const VarRef> ObjectPayloadVariables();
std::span<const VarRef> CellObjectVariables();

// Positional families, ascending by index (the universe family has gaps).
std::span<const IndexedAttribute> UniverseAttributes();
std::span<const IndexedAttribute> WorldAttributes();
std::span<const IndexedAttribute> WorldCapabilities();
const IndexedAttribute *FindByIndex(std::span<const IndexedAttribute> family, int index);
const IndexedAttribute *FindByAttribute(std::span<const IndexedAttribute> family, int attribute);

}  // namespace lv::wire
