// The message catalogue as data. Generated once from the protocol tables and
// maintained by hand since: keep the variable table and the message table in
// ascending order (the lookups rely on it), and list each layout's variables
// in the order the library adds them.
#include "wire/message_catalog.h"

#include <algorithm>

#include "lv.h"

namespace lv::wire {
namespace {

using namespace var;
using enum CatalogType;

// Shorthand for the one-type TypeSet of a catalogue type, so rows can combine types as in T(Byte)
// | T(Int).
constexpr TypeSet T(CatalogType type) { return TypeBit(type); }

// One-bit sets, one per connection kind. Message rows OR them together; for example MSG_ATTRIBUTES
// uses kUniverse | kWorld, and its received layouts cover exactly those two kinds.
constexpr ConnectionSet kUniverse = ConnectionBit(ConnectionKind::Universe);
constexpr ConnectionSet kWorld = ConnectionBit(ConnectionKind::World);
constexpr ConnectionSet kTransfer = ConnectionBit(ConnectionKind::Transfer);
constexpr ConnectionSet kVoice = ConnectionBit(ConnectionKind::Voice);
// Used only in the rows of MSG_KEY_OFFER, MSG_KEY_SEED, MSG_HEARTBEAT and MSG_GREETING. Each of
// these has a received layout for all four connection kinds.
constexpr ConnectionSet kAll = kAllConnections;

// Variables: id, value type(s), name, meaning.
constexpr VariableInfo kVariables[] = {
    {kAddressedSession, T(Int), Int, "AddressedSession",
     "session that MSG_WORLD_ATTRIBUTES_SEND is addressed to"},
    {kPluginString, T(String), String, "PluginString", "LV_PLUGIN_STRING"},
    {kUniverseAttributeText, T(String), String, "UniverseAttributeText",
     "universe attribute text (universe attributes change)"},
    {kMachineId, T(Int), Int, "MachineId", "machine identity"},
    {kVoipData, T(Data), Data, "VoipData",
     "voice data (LV_VOIP_DATA) or bot menu question (LV_BOTMENU_QUESTION)"},
    {kBotmenuAnswer, T(Data), Data, "BotmenuAnswer", "bot menu answer (LV_BOTMENU_ANSWER)"},
    {kAddress, T(Int), Int, "Address",
     "IPv4 address (LV_AVATAR_ADDRESS, LV_CITIZEN_LAST_ADDRESS, LV_FILE_ADDRESS)"},
    {kAvatarCitizen, T(Int), Int, "AvatarCitizen", "LV_AVATAR_CITIZEN, LV_CHAT_CITIZEN"},
    {kAvatarGesture, T(Int), Int, "AvatarGesture", "LV_AVATAR_GESTURE, LV_MY_GESTURE"},
    {kAvatarName, T(String), String, "AvatarName", "LV_AVATAR_NAME"},
    {kAvatarPitch, T(Int), Int, "AvatarPitch", "LV_AVATAR_PITCH, LV_MY_PITCH"},
    {kAvatarPrivilege, T(Int), Int, "AvatarPrivilege", "LV_AVATAR_PRIVILEGE"},
    {kAvatarSession, T(Int), Int, "AvatarSession", "LV_AVATAR_SESSION, LV_CHAT_SESSION"},
    {kAvatarState, T(Int), Int, "AvatarState", "LV_AVATAR_STATE, LV_MY_STATE"},
    {kAvatarType, T(Int), Int, "AvatarType", "LV_AVATAR_TYPE, LV_MY_TYPE"},
    {kAvatarVersion, T(Int), Int, "AvatarVersion", "LV_AVATAR_VERSION"},
    {kX, T(Int), Int, "X", "X (LV_AVATAR_X, LV_MY_X, LV_JOIN_X)"},
    {kY, T(Int), Int, "Y", "Y (LV_AVATAR_Y, LV_MY_Y, LV_JOIN_Y)"},
    {kYaw, T(Int), Int, "Yaw", "yaw (LV_AVATAR_YAW, LV_MY_YAW, LV_JOIN_YAW)"},
    {kZ, T(Int), Int, "Z", "Z (LV_AVATAR_Z, LV_MY_Z, LV_JOIN_Z)"},
    {kBotgramFrom, T(Int), Int, "BotgramFrom", "LV_BOTGRAM_FROM"},
    {kBotgramFromName, T(String), String, "BotgramFromName", "LV_BOTGRAM_FROM_NAME"},
    {kBotgramText, T(String), String, "BotgramText", "LV_BOTGRAM_TEXT"},
    {kBotgramTo, T(Int), Int, "BotgramTo", "LV_BOTGRAM_TO"},
    {kBotgramType, T(Int), Int, "BotgramType", "LV_BOTGRAM_TYPE"},
    {kCellCombine, T(Byte), Byte, "CellCombine", "LV_CELL_COMBINE"},
    {kCellIterator, T(Int), Int, "CellIterator", "LV_CELL_ITERATOR"},
    {kCellSize, T(Int), Int, "CellSize", "cell size or iterator field of a cell header"},
    {kCellX, T(Int), Int, "CellX",
     "cell X of an object (LV_CELL_X; taken from LV_OBJECT_X when sending)"},
    {kCellZ, T(Int), Int, "CellZ",
     "cell Z of an object (LV_CELL_Z; taken from LV_OBJECT_Z when sending)"},
    {kCitizenBeta, T(Byte) | T(Int), Byte, "CitizenBeta", "LV_CITIZEN_BETA"},
    {kCitizenBotLimit, T(Int), Int, "CitizenBotLimit", "LV_CITIZEN_BOT_LIMIT"},
    {kCitizenComment, T(String), String, "CitizenComment", "LV_CITIZEN_COMMENT"},
    {kCitizenEmail, T(String), String, "CitizenEmail", "LV_CITIZEN_EMAIL"},
    {kCitizenEnabled, T(Byte) | T(Int), Byte, "CitizenEnabled", "LV_CITIZEN_ENABLED"},
    {kCitizenExpirationTime, T(Int), Int, "CitizenExpirationTime", "LV_CITIZEN_EXPIRATION_TIME"},
    {kCitizenImmigrationTime, T(Int), Int, "CitizenImmigrationTime", "LV_CITIZEN_IMMIGRATION_TIME"},
    {kCitizenLastLogin, T(Int), Int, "CitizenLastLogin", "LV_CITIZEN_LAST_LOGIN"},
    {kCitizenName, T(String), String, "CitizenName",
     "LV_CITIZEN_NAME, LV_JOIN_NAME, LV_FILE_SENDER_NAME"},
    {kCitizenNumber, T(Int), Int, "CitizenNumber",
     "LV_CITIZEN_NUMBER, LV_JOIN_CITIZEN, LV_FILE_SENDER"},
    {kCitizenPassword, T(String), String, "CitizenPassword", "LV_CITIZEN_PASSWORD"},
    {kCitizenPrivilegePassword, T(String), String, "CitizenPrivilegePassword",
     "LV_CITIZEN_PRIVILEGE_PASSWORD"},
    {kCitizenTimeLeft, T(Int), Int, "CitizenTimeLeft", "LV_CITIZEN_TIME_LEFT"},
    {kCitizenTotalTime, T(Int), Int, "CitizenTotalTime", "LV_CITIZEN_TOTAL_TIME"},
    {kCitizenUrl, T(String), String, "CitizenUrl", "LV_CITIZEN_URL"},
    {kClickedName, T(String), String, "ClickedName", "LV_CLICKED_NAME"},
    {kClickedSession, T(Int), Int, "ClickedSession", "LV_CLICKED_SESSION"},
    {kLoginConstant3, T(Int), Int, "LoginConstant3",
     "the constant 3, sent in MSG_LOGIN, MSG_ADMIN_LOGIN, MSG_XFER_LOGIN and MSG_VOIP_LOGIN"},
    {kBuildNumber, T(Int), Int, "BuildNumber", "build number of the library, 132"},
    {kConsoleBlue, T(Int), Int, "ConsoleBlue", "LV_CONSOLE_BLUE"},
    {kConsoleBold, T(Int), Int, "ConsoleBold", "LV_CONSOLE_BOLD"},
    {kConsoleGreen, T(Int), Int, "ConsoleGreen", "LV_CONSOLE_GREEN"},
    {kConsoleItalics, T(Int), Int, "ConsoleItalics", "LV_CONSOLE_ITALICS"},
    {kConsoleRed, T(Int), Int, "ConsoleRed", "LV_CONSOLE_RED"},
    {kContactMore, T(Byte), Byte, "ContactMore", "LV_CONTACT_MORE"},
    {kContactName, T(String), String, "ContactName", "LV_CONTACT_NAME"},
    {kContactNumber, T(Int), Int, "ContactNumber", "LV_CONTACT_NUMBER"},
    {kContactOptions, T(Int), Int, "ContactOptions", "LV_CONTACT_OPTIONS"},
    {kContactState, T(Int), Int, "ContactState", "LV_CONTACT_STATE"},
    {kContactWorld, T(String), String, "ContactWorld", "LV_CONTACT_WORLD"},
    {kKeyExchange, T(Data), Data, "KeyExchange", "RSA key record or enciphered seed"},
    {kLicenseComment, T(String), String, "LicenseComment", "LV_LICENSE_COMMENT"},
    {kLicenseCreationTime, T(Int), Int, "LicenseCreationTime", "LV_LICENSE_CREATION_TIME"},
    {kLicenseEmail, T(String), String, "LicenseEmail", "LV_LICENSE_EMAIL"},
    {kLicenseExpirationTime, T(Int), Int, "LicenseExpirationTime", "LV_LICENSE_EXPIRATION_TIME"},
    {kLicenseHidden, T(Int), Int, "LicenseHidden", "LV_LICENSE_HIDDEN"},
    {kLicenseLastAddress, T(Int), Int, "LicenseLastAddress", "LV_LICENSE_LAST_ADDRESS"},
    {kLicenseLastStart, T(Int), Int, "LicenseLastStart", "LV_LICENSE_LAST_START"},
    {kWorldName, T(String), String, "WorldName",
     "world name (LV_WORLD_NAME, LV_LICENSE_NAME, LV_JOIN_WORLD)"},
    {kLicensePassword, T(String), String, "LicensePassword", "LV_LICENSE_PASSWORD"},
    {kLicenseRange, T(Int), Int, "LicenseRange", "LV_LICENSE_RANGE"},
    {kLicenseAllowTourists, T(Int), Int, "LicenseAllowTourists", "LV_LICENSE_ALLOW_TOURISTS"},
    {kLicenseUsers, T(Int), Int, "LicenseUsers", "LV_LICENSE_USERS"},
    {kLoginApplication, T(String), String, "LoginApplication", "LV_LOGIN_APPLICATION"},
    {kLoginEmail, T(String), String, "LoginEmail", "LV_LOGIN_EMAIL"},
    {kLoginName, T(String), String, "LoginName",
     "LV_LOGIN_NAME (in MSG_XFER_LOGIN enclosed in square brackets)"},
    {kLoginOwner, T(Int), Int, "LoginOwner",
     "LV_LOGIN_OWNER in MSG_LOGIN; in MSG_ENTER, MSG_XFER_LOGIN and MSG_VOIP_LOGIN the citizen "
     "number that the login reply gave (LV_CITIZEN_NUMBER)"},
    {kLoginPrivilegeName, T(String), String, "LoginPrivilegeName", "LV_LOGIN_PRIVILEGE_NAME"},
    {kPrivilegeDigest, T(String), String, "PrivilegeDigest",
     "privilege password digest, 32 hexadecimal digits"},
    {kChatMessage, T(String), String, "ChatMessage", "text: LV_CHAT_MESSAGE, LV_CONSOLE_MESSAGE"},
    {kChatType, T(Int), Int, "ChatType", "LV_CHAT_TYPE"},
    {kObjectAction, T(String), String, "ObjectAction", "LV_OBJECT_ACTION"},
    {kObjectBuildTimestamp, T(Int), Int, "ObjectBuildTimestamp", "LV_OBJECT_BUILD_TIMESTAMP"},
    {kObjectOwner, T(Int), Int, "ObjectOwner", "LV_OBJECT_OWNER"},
    {kObjectDescription, T(String), String, "ObjectDescription", "LV_OBJECT_DESCRIPTION"},
    {kObjectModel, T(String), String, "ObjectModel", "LV_OBJECT_MODEL"},
    {kObjectNumber, T(Int), Int, "ObjectNumber", "LV_OBJECT_NUMBER"},
    {kObjectChangeId, T(Int), Int, "ObjectChangeId", "LV_OBJECT_ID (object to change)"},
    {kObjectOldX, T(Int), Int, "ObjectOldX", "LV_OBJECT_OLD_X"},
    {kObjectOldZ, T(Int), Int, "ObjectOldZ", "LV_OBJECT_OLD_Z"},
    {kObjectRoll, T(Int), Int, "ObjectRoll", "LV_OBJECT_ROLL"},
    {kObjectTilt, T(Int), Int, "ObjectTilt", "LV_OBJECT_TILT"},
    {kObjectX, T(Int), Int, "ObjectX", "LV_OBJECT_X"},
    {kObjectY, T(Int), Int, "ObjectY", "LV_OBJECT_Y"},
    {kObjectYaw, T(Int), Int, "ObjectYaw", "LV_OBJECT_YAW"},
    {kObjectZ, T(Int), Int, "ObjectZ", "LV_OBJECT_Z"},
    {kAdminPassword, T(String), String, "AdminPassword", "world-server administration password"},
    {kFileSession, T(Int), Int, "FileSession", "LV_FILE_SESSION"},
    {kReason, T(Int), Int, "Reason", "reason code of a reply (0 = success)"},
    {kQuerySectorX, T(Int), Int, "QuerySectorX",
     "query sector X (first argument of the query operations)"},
    {kQuerySectorZ, T(Int), Int, "QuerySectorZ",
     "query sector Z (second argument of the query operations)"},
    {kCellSequence, T(Int), Int, "CellSequence", "LV_CELL_SEQUENCE"},
    {kServerCaretakers, T(String), String, "ServerCaretakers", "LV_SERVER_CARETAKERS"},
    {kServerEnabled, T(Byte), Byte, "ServerEnabled", "LV_SERVER_ENABLED"},
    {kServerExpiration, T(Int), Int, "ServerExpiration", "LV_SERVER_EXPIRATION"},
    {kServerId, T(Int), Int, "ServerId", "LV_SERVER_ID"},
    {kServerMaxUsers, T(Int), Int, "ServerMaxUsers", "LV_SERVER_MAX_USERS"},
    {kServerMore, T(Byte), Byte, "ServerMore", "LV_SERVER_MORE"},
    {kServerName, T(String), String, "ServerName", "LV_SERVER_NAME"},
    {kServerObjects, T(Int), Int, "ServerObjects", "LV_SERVER_OBJECTS"},
    {kServerPassword, T(String), String, "ServerPassword", "LV_SERVER_PASSWORD"},
    {kServerRegistry, T(String), String, "ServerRegistry", "LV_SERVER_REGISTRY"},
    {kServerSize, T(Int), Int, "ServerSize", "LV_SERVER_SIZE"},
    {kServerStartRc, T(Int), Int, "ServerStartRc", "LV_SERVER_START_RC"},
    {kServerState, T(Int), Int, "ServerState", "LV_SERVER_STATE"},
    {kServerTerrainNodes, T(Int), Int, "ServerTerrainNodes", "LV_SERVER_TERRAIN_NODES"},
    {kServerUsers, T(Int), Int, "ServerUsers", "LV_SERVER_USERS"},
    {kSession, T(Int), Int, "Session",
     "session number: given by the login reply and sent back in MSG_ENTER, MSG_XFER_LOGIN and "
     "MSG_VOIP_LOGIN; also LV_EJECT_SESSION and the target session of the session object "
     "operations"},
    {kTelegramFrom, T(String), String, "TelegramFrom", "LV_TELEGRAM_FROM"},
    {kTelegramText, T(String), String, "TelegramText", "LV_TELEGRAM_TEXT"},
    {kTelegramMore, T(Byte), Byte, "TelegramMore", "LV_TELEGRAM_MORE"},
    {kTelegramSent, T(Int), Int, "TelegramSent", "LV_TELEGRAM_SENT"},
    {kTeleportWarp, T(Byte), Byte, "TeleportWarp", "LV_TELEPORT_WARP"},
    {kTeleportWorld, T(String), String, "TeleportWorld", "LV_TELEPORT_WORLD"},
    {kTeleportX, T(Int), Int, "TeleportX", "LV_TELEPORT_X"},
    {kTeleportY, T(Int), Int, "TeleportY", "LV_TELEPORT_Y"},
    {kTeleportYaw, T(Int), Int, "TeleportYaw", "LV_TELEPORT_YAW"},
    {kTeleportZ, T(Int), Int, "TeleportZ", "LV_TELEPORT_Z"},
    {kTerrainComplete, T(Byte) | T(Int), Byte, "TerrainComplete", "LV_TERRAIN_COMPLETE"},
    {kTerrainHeightCount, T(Byte) | T(Int), Byte, "TerrainHeightCount",
     "terrain height count: of the node in MSG_TERRAIN_LOAD_NODE (byte, 1 or 64), of the "
     "height values in MSG_TERRAIN_SET (int)"},
    {kTerrainHeights, T(Data) | T(Int), Data, "TerrainHeights",
     "terrain heights: a block of heights (old 16-bit or new 32-bit encoding); in "
     "MSG_TERRAIN_DATA an int holding the one height of a node without per-node heights"},
    {kTerrainAllHeights, T(Byte), Byte, "TerrainAllHeights",
     "in MSG_TERRAIN_DATA: nonzero when 154 holds a height for every node"},
    {kTerrainAllTextures, T(Byte), Byte, "TerrainAllTextures",
     "in MSG_TERRAIN_DATA: nonzero when 165 holds a texture for every node"},
    {kTerrainNodeX, T(Byte), Byte, "TerrainNodeX",
     "LV_TERRAIN_NODE_X (its magnitude when sent; a signed byte on arrival)"},
    {kTerrainNodeZ, T(Byte), Byte, "TerrainNodeZ",
     "LV_TERRAIN_NODE_Z (its magnitude when sent; a signed byte on arrival)"},
    {kTerrainPageX, T(Int), Int, "TerrainPageX", "LV_TERRAIN_PAGE_X"},
    {kTerrainPageZ, T(Int), Int, "TerrainPageZ", "LV_TERRAIN_PAGE_Z"},
    {kTerrainSequence, T(Int), Int, "TerrainSequence",
     "LV_TERRAIN_SEQUENCE: the sequence argument of lv_terrain_query; received in "
     "MSG_TERRAIN_END"},
    {kTerrainHalfNodeSize, T(Byte), Byte, "TerrainHalfNodeSize", "half of LV_TERRAIN_NODE_SIZE"},
    {kTerrainTextureCount, T(Byte), Byte, "TerrainTextureCount",
     "terrain texture count of the node in MSG_TERRAIN_LOAD_NODE (1 or 64)"},
    {kTerrainTextures, T(Data) | T(Int) | T(Byte), Data, "TerrainTextures",
     "terrain textures: a block of textures (old 8-bit or new 16-bit encoding); an int holding "
     "one new-encoding texture (MSG_TERRAIN_SET, MSG_TERRAIN_DATA); in MSG_TERRAIN_DATA also a "
     "byte holding one old-encoding texture"},
    {kTerrainSetX, T(Int), Int, "TerrainSetX", "terrain set: first argument (X)"},
    {kTerrainSetZ, T(Int), Int, "TerrainSetZ", "terrain set: second argument (Z)"},
    {kToolbarId, T(Int), Int, "ToolbarId", "LV_TOOLBAR_ID"},
    {kToolbarSession, T(Int), Int, "ToolbarSession", "LV_TOOLBAR_SESSION"},
    {kUrlName, T(String), String, "UrlName", "LV_URL_NAME"},
    {kUrlPost, T(String), String, "UrlPost", "LV_URL_POST"},
    {kUrlTarget, T(String), String, "UrlTarget", "LV_URL_TARGET"},
    {kUrlTarget3d, T(Byte), Byte, "UrlTarget3d", "LV_URL_TARGET_3D"},
    {kUserlistAddress, T(Int), Int, "UserlistAddress", "LV_USERLIST_ADDRESS"},
    {kUserlistCitizen, T(Int), Int, "UserlistCitizen", "LV_USERLIST_CITIZEN"},
    {kUserlistEmail, T(String), String, "UserlistEmail", "LV_USERLIST_EMAIL"},
    {kUserlistId, T(Int), Int, "UserlistId", "LV_USERLIST_ID"},
    {kUserlistMore, T(Byte), Byte, "UserlistMore", "LV_USERLIST_MORE"},
    {kUserlistName, T(String), String, "UserlistName", "LV_USERLIST_NAME"},
    {kUserlistPrivilege, T(Int), Int, "UserlistPrivilege", "LV_USERLIST_PRIVILEGE"},
    {kUserListContinuation, T(Int), Int, "UserListContinuation",
     "user list continuation value from the previous reply"},
    {kUserlistState, T(Byte), Byte, "UserlistState", "LV_USERLIST_STATE"},
    {kUserlistWorld, T(String), String, "UserlistWorld", "LV_USERLIST_WORLD"},
    {kWorldServerAddress, T(Int), Int, "WorldServerAddress",
     "world server IPv4 address (MSG_WORLD_LOOKUP reply)"},
    {kServerBuild, T(Int), Int, "ServerBuild", "LV_SERVER_BUILD"},
    {kWorldTicket, T(Data), Data, "WorldTicket", "world entry ticket, at most 255 bytes"},
    {kWorldServerPort, T(Int), Int, "WorldServerPort", "world server port (low 16 bits)"},
    {kWorldlistMore, T(Byte), Byte, "WorldlistMore", "LV_WORLDLIST_MORE"},
    {kWorldlistName, T(String), String, "WorldlistName", "LV_WORLDLIST_NAME"},
    {kWorldlistRating, T(Byte), Byte, "WorldlistRating", "LV_WORLDLIST_RATING"},
    {kWorldListContinuation, T(Int), Int, "WorldListContinuation",
     "world list continuation value from the previous reply"},
    {kWorldlistStatus, T(Byte), Byte, "WorldlistStatus", "LV_WORLDLIST_STATUS"},
    {kWorldlistUsers, T(Int), Int, "WorldlistUsers", "LV_WORLDLIST_USERS"},
    {kGlobalEntry, T(Byte), Byte, "GlobalEntry", "global entry flag"},
    {kSoundName, T(String), String, "SoundName", "LV_SOUND_NAME"},
    {kCameraLocationType, T(Byte), Byte, "CameraLocationType", "LV_CAMERA_LOCATION_TYPE"},
    {kCameraLocationObject, T(String), String, "CameraLocationObject", "LV_CAMERA_LOCATION_OBJECT"},
    {kCameraLocationSession, T(Int), Int, "CameraLocationSession", "LV_CAMERA_LOCATION_SESSION"},
    {kCameraTargetType, T(Byte), Byte, "CameraTargetType", "LV_CAMERA_TARGET_TYPE"},
    {kCameraTargetObject, T(String), String, "CameraTargetObject", "LV_CAMERA_TARGET_OBJECT"},
    {kCameraTargetSession, T(Int), Int, "CameraTargetSession", "LV_CAMERA_TARGET_SESSION"},
    {kAvatarLock, T(Byte) | T(Int), Byte, "AvatarLock", "LV_AVATAR_LOCK"},
    {kAvatarFlags, T(Int), Int, "AvatarFlags", "LV_AVATAR_FLAGS"},
    {kLoginConstant393223, T(Int), Int, "LoginConstant393223",
     "the constant 393223 (0x00060007), sent in MSG_LOGIN"},
    {kBotmenuToSession, T(Int), Int, "BotmenuToSession", "LV_BOTMENU_TO_SESSION"},
    {kBotmenuFromSession, T(Int), Int, "BotmenuFromSession", "LV_BOTMENU_FROM_SESSION"},
    {kBotmenuFromName, T(String), String, "BotmenuFromName", "LV_BOTMENU_FROM_NAME"},
    {kEjectionType, T(Int), Int, "EjectionType", "LV_EJECTION_TYPE"},
    {kEjectionAddress, T(Int), Int, "EjectionAddress", "LV_EJECTION_ADDRESS"},
    {kEjectionCreationTime, T(Int), Int, "EjectionCreationTime", "LV_EJECTION_CREATION_TIME"},
    {kEjectionExpirationTime, T(Int), Int, "EjectionExpirationTime", "LV_EJECTION_EXPIRATION_TIME"},
    {kEjectionComment, T(String), String, "EjectionComment", "LV_EJECTION_COMMENT"},
    {kEjectDuration, T(Int), Int, "EjectDuration", "LV_EJECT_DURATION"},
    {kDisconnectReason, T(Int), Int, "DisconnectReason",
     "disconnect reason given by the world (LV_DISCONNECT_REASON)"},
    {kObjectSync, T(Int), Int, "ObjectSync", "LV_OBJECT_SYNC"},
    {kObjectType, T(Int), Int, "ObjectType", "LV_OBJECT_TYPE"},
    {kObjectData, T(Data), Data, "ObjectData", "LV_OBJECT_DATA"},
    {kObjectId, T(Int), Int, "ObjectId", "LV_OBJECT_ID (object to delete)"},
    {kCitizenPavEnabled, T(Byte) | T(Int), Byte, "CitizenPavEnabled", "LV_CITIZEN_PAV_ENABLED"},
    {kCitizenCavEnabled, T(Byte) | T(Int), Byte, "CitizenCavEnabled", "LV_CITIZEN_CAV_ENABLED"},
    {kWorldlistBots, T(Int), Int, "WorldlistBots", "LV_WORLDLIST_BOTS"},
    {kCitizenSession, T(Int), Int, "CitizenSession", "LV_CITIZEN_SESSION"},
    {kCitizenOnlineState, T(Int), Int, "CitizenOnlineState", "LV_CITIZEN_ONLINE_STATE"},
    {kCavCitizen, T(Int), Int, "CavCitizen", "LV_CAV_CITIZEN"},
    {kCavDefinition, T(Data), Data, "CavDefinition", "LV_CAV_DEFINITION"},
    {kCavSession, T(Int), Int, "CavSession", "LV_CAV_SESSION"},
    {kEntityType, T(Int), Int, "EntityType", "LV_ENTITY_TYPE; the mover operations send 1"},
    {kEntityId, T(Int), Int, "EntityId",
     "LV_ENTITY_ID (the entity argument of the mover operations)"},
    {kEntityState, T(Int), Int, "EntityState", "LV_ENTITY_STATE"},
    {kEntityFlags, T(Int), Int, "EntityFlags", "LV_ENTITY_FLAGS"},
    {kEntityX, T(Int), Int, "EntityX", "LV_ENTITY_X"},
    {kEntityY, T(Int), Int, "EntityY", "LV_ENTITY_Y"},
    {kEntityZ, T(Int), Int, "EntityZ", "LV_ENTITY_Z"},
    {kEntityYaw, T(Int), Int, "EntityYaw", "LV_ENTITY_YAW"},
    {kEntityPitch, T(Int), Int, "EntityPitch", "LV_ENTITY_PITCH"},
    {kEntityRoll, T(Int), Int, "EntityRoll", "LV_ENTITY_ROLL"},
    {kEntityOwnerSession, T(Int), Int, "EntityOwnerSession", "LV_ENTITY_OWNER_SESSION"},
    {kEntityOwnerCitizen, T(Int), Int, "EntityOwnerCitizen", "LV_ENTITY_OWNER_CITIZEN"},
    {kAvatarDistance, T(Int), Int, "AvatarDistance", "LV_AVATAR_DISTANCE (rider distance)"},
    {kAvatarAngle, T(Int), Int, "AvatarAngle", "LV_AVATAR_ANGLE (rider angle)"},
    {kAvatarYDelta, T(Int), Int, "AvatarYDelta", "LV_AVATAR_Y_DELTA (rider height offset)"},
    {kAvatarYawDelta, T(Int), Int, "AvatarYawDelta", "LV_AVATAR_YAW_DELTA (rider yaw offset)"},
    {kAvatarPitchDelta, T(Int), Int, "AvatarPitchDelta",
     "LV_AVATAR_PITCH_DELTA (rider pitch offset)"},
    {kEventMask, T(Int), Int, "EventMask", "event interest mask"},
    {kLicenseVoip, T(Int), Int, "LicenseVoip", "LV_LICENSE_VOIP"},
    {kLicensePlugins, T(Int), Int, "LicensePlugins", "LV_LICENSE_PLUGINS"},
    {kAvatarWorldInstance, T(Int), Int, "AvatarWorldInstance",
     "world instance number (LV_AVATAR_WORLD_INSTANCE)"},
    {kServerInstance, T(Int), Int, "ServerInstance", "world-server instance number"},
    {kEntityModelNum, T(Int), Int, "EntityModelNum",
     "LV_ENTITY_MODEL_NUM (the model argument of lv_mover_set_state)"},
    {kHudElementType, T(Int), Int, "HudElementType", "LV_HUD_ELEMENT_TYPE"},
    {kHudElementId, T(Int), Int, "HudElementId", "LV_HUD_ELEMENT_ID"},
    {kHudElementSession, T(Int), Int, "HudElementSession", "LV_HUD_ELEMENT_SESSION"},
    {kHudElementOrigin, T(Int), Int, "HudElementOrigin", "LV_HUD_ELEMENT_ORIGIN"},
    {kHudElementX, T(Int), Int, "HudElementX", "LV_HUD_ELEMENT_X"},
    {kHudElementY, T(Int), Int, "HudElementY", "LV_HUD_ELEMENT_Y"},
    {kHudElementZ, T(Int), Int, "HudElementZ", "LV_HUD_ELEMENT_Z"},
    {kHudElementFlags, T(Int), Int, "HudElementFlags", "LV_HUD_ELEMENT_FLAGS"},
    {kHudElementText, T(String), String, "HudElementText", "LV_HUD_ELEMENT_TEXT"},
    {kHudElementColor, T(Int), Int, "HudElementColor", "LV_HUD_ELEMENT_COLOR"},
    {kHudElementOpacity, T(Float), Float, "HudElementOpacity", "LV_HUD_ELEMENT_OPACITY"},
    {kHudElementSizeX, T(Int), Int, "HudElementSizeX", "LV_HUD_ELEMENT_SIZE_X"},
    {kHudElementSizeY, T(Int), Int, "HudElementSizeY", "LV_HUD_ELEMENT_SIZE_Y"},
    {kHudElementSizeZ, T(Int), Int, "HudElementSizeZ", "LV_HUD_ELEMENT_SIZE_Z"},
    {kHudElementClickX, T(Int), Int, "HudElementClickX", "LV_HUD_ELEMENT_CLICK_X"},
    {kHudElementClickY, T(Int), Int, "HudElementClickY", "LV_HUD_ELEMENT_CLICK_Y"},
    {kHudElementClickZ, T(Int), Int, "HudElementClickZ", "LV_HUD_ELEMENT_CLICK_Z"},
    {kHudElementTextureOffsetX, T(Int), Int, "HudElementTextureOffsetX",
     "LV_HUD_ELEMENT_TEXTURE_OFFSET_X"},
    {kHudElementTextureOffsetY, T(Int), Int, "HudElementTextureOffsetY",
     "LV_HUD_ELEMENT_TEXTURE_OFFSET_Y"},
    {kCitizenPrivacy, T(Int), Int, "CitizenPrivacy", "LV_CITIZEN_PRIVACY"},
    {kCitizenTrial, T(Byte) | T(Int), Byte, "CitizenTrial", "LV_CITIZEN_TRIAL"},
    {kObjectCallbackReference, T(Int), Int, "ObjectCallbackReference",
     "object callback reference (LV_OBJECT_CALLBACK_REFERENCE)"},
    {kObjectSessionTo, T(Int), Int, "ObjectSessionTo", "LV_OBJECT_SESSION_TO"},
    {kXferTicket, T(Data), Data, "XferTicket", "transfer ticket, 255 bytes"},
    {kXferServerAddress, T(Int), Int, "XferServerAddress", "transfer server IPv4 address"},
    {kXferServerPort, T(Int), Int, "XferServerPort", "transfer server port"},
    {kXferWorldName, T(String), String, "XferWorldName",
     "current world name for the transfer server"},
    {kLicenseXferShowRights, T(String), String, "LicenseXferShowRights",
     "LV_LICENSE_XFER_SHOW_RIGHTS"},
    {kXferShowCapability, T(Int), Int, "XferShowCapability",
     "LV_XFER_SHOW_CAPABILITY (answer of the transfer server)"},
    {kLaserBeamSourceType, T(Int), Int, "LaserBeamSourceType", "LV_LASER_BEAM_SOURCE_TYPE"},
    {kLaserBeamSourceId, T(Int), Int, "LaserBeamSourceId", "LV_LASER_BEAM_SOURCE_ID"},
    {kLaserBeamSourceX, T(Int), Int, "LaserBeamSourceX", "LV_LASER_BEAM_SOURCE_X"},
    {kLaserBeamSourceY, T(Int), Int, "LaserBeamSourceY", "LV_LASER_BEAM_SOURCE_Y"},
    {kLaserBeamSourceZ, T(Int), Int, "LaserBeamSourceZ", "LV_LASER_BEAM_SOURCE_Z"},
    {kLaserBeamTargetType, T(Int), Int, "LaserBeamTargetType", "LV_LASER_BEAM_TARGET_TYPE"},
    {kLaserBeamTargetId, T(Int), Int, "LaserBeamTargetId", "LV_LASER_BEAM_TARGET_ID"},
    {kLaserBeamTargetX, T(Int), Int, "LaserBeamTargetX", "LV_LASER_BEAM_TARGET_X"},
    {kLaserBeamTargetY, T(Int), Int, "LaserBeamTargetY", "LV_LASER_BEAM_TARGET_Y"},
    {kLaserBeamTargetZ, T(Int), Int, "LaserBeamTargetZ", "LV_LASER_BEAM_TARGET_Z"},
    {kLaserBeamStyle, T(Int), Int, "LaserBeamStyle", "LV_LASER_BEAM_STYLE"},
    {kLaserBeamColor, T(Int), Int, "LaserBeamColor", "LV_LASER_BEAM_COLOR"},
    {kLaserBeamDefinition, T(String), String, "LaserBeamDefinition", "LV_LASER_BEAM_DEFINITION"},
    {kVoipTicket, T(Data), Data, "VoipTicket", "voice ticket"},
    {kVoipLoginName, T(String), String, "VoipLoginName", "LV_LOGIN_NAME in MSG_VOIP_LOGIN"},
    {kAvatarZone, T(Int), Int, "AvatarZone", "LV_AVATAR_ZONE, LV_MY_ZONE"},
    {kLicenseShop, T(Int), Int, "LicenseShop", "LV_LICENSE_SHOP"},
    {kCitizenPwdExp, T(Int), Int, "CitizenPwdExp", "LV_CITIZEN_PWD_EXP"},
    {kCitizenSecPassword, T(String), String, "CitizenSecPassword", "LV_CITIZEN_SEC_PASSWORD"},
    {kChatChannel, T(Int), Int, "ChatChannel",
     "chat listen/channel value: 1 in MSG_SAY; the channel in channel chat; the argument of "
     "MSG_LISTEN"},
    {kCitrightTypes, T(Int), Int, "CitrightTypes", "LV_CITRIGHT_TYPES"},
    {kLicenseOwner, T(Int), Int, "LicenseOwner", "LV_LICENSE_OWNER"},
    {kChatTargetTypes, T(Int), Int, "ChatTargetTypes", "LV_CHAT_TARGET_TYPES"},
    {kChatTargetSession, T(Int), Int, "ChatTargetSession", "LV_CHAT_TARGET_SESSION"},
    {kCitizenHash, T(String), String, "CitizenHash", "LV_CITIZEN_HASH"},
    {kLicenseLastPort, T(Int), Int, "LicenseLastPort", "LV_LICENSE_LAST_PORT"},
    {kLicenseLastStop, T(Int), Int, "LicenseLastStop", "LV_LICENSE_LAST_STOP"},
    {kContactLastSeen, T(Int), Int, "ContactLastSeen", "LV_CONTACT_LAST_SEEN"},
    {kAttribSenderSession, T(Int), Int, "AttribSenderSession",
     "the session that sent a world attributes message (LV_ATTRIB_SENDER_SESSION); absent or 0 "
     "means the world server itself"},
};

// A linear scan, so this lookup does not depend on kVariables being sorted. It is called from V
// and F inside constexpr initialisers, so each call runs at compile time. An id that is used in a
// layout but missing from the table reaches the throw and stops the build, rather than producing
// an empty TypeSet.
constexpr TypeSet TypesOf(std::uint16_t id) {
  for (const VariableInfo &v : kVariables) {
    if (v.id == id) return v.types;
  }
  throw "variable id missing from kVariables";  // a compile error in constant evaluation
}
// A plain reference: the flag is false and the value 0. The types are copied from the variable's
// row, so a layout entry cannot disagree with kVariables about a variable's types.
constexpr VarRef V(std::uint16_t id) { return {id, TypesOf(id), false, 0}; }
// The same, but with the flag set and a constant value, as in F(kBuildNumber, 132) in the login
// layouts or F(kEntityType, 1) in the mover layouts.
constexpr VarRef F(std::uint16_t id, std::int32_t value) { return {id, TypesOf(id), true, value}; }

// The layouts of every message, in message number order.

// 1 MSG_KEY_OFFER
constexpr VarRef kKeyOfferSentVars[] = {V(kKeyExchange)};
// One variant with an empty label. Its only variable is kKeyExchange, a Data variable whose row
// describes it as an RSA key record or an enciphered seed.
constexpr SentLayout kKeyOfferSent[] = {
    {kKeyOfferSentVars, Tail::None, ""},
};
// Received with the same single variable. This one array is shared by all four connection rows
// below.
constexpr VarRef kKeyOfferReceivedVars[] = {V(kKeyExchange)};
// One row per connection kind. FindReceived returns the first row whose kind matches, so the row
// order is free as long as each kind appears only once.
constexpr ReceivedLayout kKeyOfferReceived[] = {
    {ConnectionKind::Universe, kKeyOfferReceivedVars, Tail::None},
    {ConnectionKind::Voice, kKeyOfferReceivedVars, Tail::None},
    {ConnectionKind::World, kKeyOfferReceivedVars, Tail::None},
    {ConnectionKind::Transfer, kKeyOfferReceivedVars, Tail::None},
};

// 2 MSG_KEY_SEED
constexpr VarRef kKeySeedSentVars[] = {V(kKeyExchange)};
// Same shape as MSG_KEY_OFFER: kKeyExchange alone, no tail and an empty label.
constexpr SentLayout kKeySeedSent[] = {
    {kKeySeedSentVars, Tail::None, ""},
};
constexpr VarRef kKeySeedReceivedVars[] = {V(kKeyExchange)};
// Also received on every kind, with the rows in the same kind order as the key offer rows
// (Universe, Voice, World, Transfer).
constexpr ReceivedLayout kKeySeedReceived[] = {
    {ConnectionKind::Universe, kKeySeedReceivedVars, Tail::None},
    {ConnectionKind::Voice, kKeySeedReceivedVars, Tail::None},
    {ConnectionKind::World, kKeySeedReceivedVars, Tail::None},
    {ConnectionKind::Transfer, kKeySeedReceivedVars, Tail::None},
};

// 5 MSG_ADDRESS
constexpr VarRef kAddressSentVars[] = {V(kAvatarSession)};
// Sent with the avatar session alone, under the label lv_address.
constexpr SentLayout kAddressSent[] = {
    {kAddressSentVars, Tail::None, "lv_address"},
};
// The received form carries more than the request: the session, then kAddress, then kReason, in
// that order.
constexpr VarRef kAddressWorldVars[] = {V(kAvatarSession), V(kAddress), V(kReason)};
// World only; the message row's set, kWorld, matches this single layout.
constexpr ReceivedLayout kAddressReceived[] = {
    {ConnectionKind::World, kAddressWorldVars, Tail::None},
};

// 6 MSG_ATTRIBUTES
constexpr VarRef kAttributesWorldVars[] = {V(kAttribSenderSession)};
// Universe and World take different tails. Universe has no variables before its tail, while World
// first reads kAttribSenderSession, whose row says that absent or 0 means the world server itself.
constexpr ReceivedLayout kAttributesReceived[] = {
    {ConnectionKind::Universe, {}, Tail::UniverseAttributes},
    {ConnectionKind::World, kAttributesWorldVars, Tail::WorldAttributes},
};

// 7 MSG_ATTRIBUTES_CHANGE
constexpr SentLayout kAttributesChangeSent[] = {
    {{}, Tail::UniverseAttributes, "lv_universe_attributes_change"},
    {{}, Tail::WorldAttributes, "lv_world_attributes_change"},
};

// 8 MSG_ATTRIBUTES_RESET
constexpr SentLayout kAttributesResetSent[] = {
    {{}, Tail::None, "lv_world_attributes_reset"},
};
// kReason alone: the received counterpart of a sent layout that has no variables at all.
constexpr VarRef kAttributesResetWorldVars[] = {V(kReason)};
constexpr ReceivedLayout kAttributesResetReceived[] = {
    {ConnectionKind::World, kAttributesResetWorldVars, Tail::None},
};

// 9 MSG_AVATAR_ADD
constexpr VarRef kAvatarAddWorldVars[] = {
    V(kAvatarName), V(kAvatarSession), V(kX), V(kY), V(kZ), V(kYaw), V(kAvatarPitch),
    V(kAvatarType), V(kAvatarGesture), V(kAvatarZone), V(kAvatarState), V(kAvatarVersion),
    V(kAvatarCitizen), V(kAvatarPrivilege), V(kPluginString),
};
// Fifteen variables ending in kPluginString. Where MSG_AVATAR_CHANGE has kAvatarFlags and
// kAvatarLock, this list instead has kAvatarVersion, kAvatarCitizen and kAvatarPrivilege.
constexpr ReceivedLayout kAvatarAddReceived[] = {
    {ConnectionKind::World, kAvatarAddWorldVars, Tail::None},
};

// 10 MSG_AVATAR_CHANGE
constexpr VarRef kAvatarChangeWorldVars[] = {
    V(kAvatarName), V(kAvatarSession), V(kX), V(kY), V(kZ), V(kYaw), V(kAvatarPitch),
    V(kAvatarType), V(kAvatarGesture), V(kAvatarZone), V(kAvatarState), V(kAvatarFlags),
    V(kAvatarLock), V(kPluginString),
};
// Fourteen variables. Name, session, position and the avatar fields up to kAvatarState are in the
// same order as MSG_AVATAR_ADD.
constexpr ReceivedLayout kAvatarChangeReceived[] = {
    {ConnectionKind::World, kAvatarChangeWorldVars, Tail::None},
};

// 11 MSG_AVATAR_CLICK
constexpr VarRef kAvatarClickSentVars[] = {V(kAvatarSession)};
// Only the avatar session is sent. The received layout adds kClickedSession, kAvatarName and
// kClickedName.
constexpr SentLayout kAvatarClickSent[] = {
    {kAvatarClickSentVars, Tail::None, "lv_avatar_click"},
};
// Both sessions come before both names: session, clicked session, name, clicked name.
constexpr VarRef kAvatarClickWorldVars[] = {
    V(kAvatarSession), V(kClickedSession), V(kAvatarName), V(kClickedName),
};
constexpr ReceivedLayout kAvatarClickReceived[] = {
    {ConnectionKind::World, kAvatarClickWorldVars, Tail::None},
};

// 12 MSG_AVATAR_DELETE
constexpr VarRef kAvatarDeleteWorldVars[] = {V(kAvatarName), V(kAvatarSession)};
// Name and session, the same leading pair as the add and change layouts.
constexpr ReceivedLayout kAvatarDeleteReceived[] = {
    {ConnectionKind::World, kAvatarDeleteWorldVars, Tail::None},
};

// 13 MSG_AVATAR_SET
constexpr VarRef kAvatarSetSentVars[] = {
    V(kAvatarSession), V(kX), V(kY), V(kZ), V(kYaw), V(kAvatarPitch), V(kAvatarState),
    V(kAvatarType), V(kAvatarGesture), V(kAvatarFlags), V(kAvatarLock),
};
// Eleven variables opening with kAvatarSession and ending with kAvatarFlags and kAvatarLock.
// Unlike MSG_STATE_CHANGE it has no kAvatarZone, and it puts kAvatarState before kAvatarType.
constexpr SentLayout kAvatarSetSent[] = {
    {kAvatarSetSentVars, Tail::None, "lv_avatar_set"},
};

// 14 MSG_BOTGRAM
constexpr VarRef kBotgramSentVars[] = {V(kBotgramText), V(kBotgramTo), V(kBotgramType)};
// Text, recipient and type. The received form drops the recipient and carries the sender's name
// and number instead.
constexpr SentLayout kBotgramSent[] = {
    {kBotgramSentVars, Tail::None, "lv_botgram_send"},
};
// Text, then sender name, type, and sender number last, which is not the order of the sent layout.
constexpr VarRef kBotgramUniverseVars[] = {
    V(kBotgramText), V(kBotgramFromName), V(kBotgramType), V(kBotgramFrom),
};
constexpr ReceivedLayout kBotgramReceived[] = {
    {ConnectionKind::Universe, kBotgramUniverseVars, Tail::None},
};

// 15 MSG_BOTGRAM_RESULT
constexpr VarRef kBotgramResultUniverseVars[] = {V(kReason)};
// kReason alone, Universe only.
constexpr ReceivedLayout kBotgramResultReceived[] = {
    {ConnectionKind::Universe, kBotgramResultUniverseVars, Tail::None},
};

// 16 MSG_WORLD_CAPABILITIES
constexpr ReceivedLayout kWorldCapabilitiesReceived[] = {
    {ConnectionKind::World, {}, Tail::WorldCapabilities},
};

// 17 MSG_CELL_BEGIN
constexpr VarRef kCellBeginWorldVars[] = {V(kCellX), V(kCellZ), V(kCellSequence), V(kCellSize)};
// Cell X and Z, then kCellSequence, then kCellSize, whose row says it can hold the iterator field
// of a cell header instead of a size.
constexpr ReceivedLayout kCellBeginReceived[] = {
    {ConnectionKind::World, kCellBeginWorldVars, Tail::None},
};

// 18 MSG_CELL_END
constexpr ReceivedLayout kCellEndReceived[] = {
    {ConnectionKind::World, {}, Tail::None},
};

// 19 MSG_CELL_NEXT
constexpr VarRef kCellNextSentVars[] = {V(kCellIterator), V(kCellCombine)};
// The iterator and the kCellCombine flag. kCellCombine is a Byte-only variable.
constexpr SentLayout kCellNextSent[] = {
    {kCellNextSentVars, Tail::None, "lv_cell_next"},
};
constexpr VarRef kCellNextWorldVars[] = {V(kCellIterator), V(kReason)};
// The reply echoes the iterator before kReason.
constexpr ReceivedLayout kCellNextReceived[] = {
    {ConnectionKind::World, kCellNextWorldVars, Tail::None},
};

// 20 MSG_CELL_OBJECT
constexpr VarRef kCellObjectWorldVars[] = {
    V(kCellX), V(kCellZ), V(kObjectX), V(kObjectZ), V(kObjectId), V(kObjectNumber), V(kObjectOwner),
    V(kObjectBuildTimestamp), V(kObjectY), V(kObjectYaw), V(kObjectTilt), V(kObjectRoll),
    V(kObjectSync), V(kObjectModel), V(kObjectDescription), V(kObjectAction), V(kObjectType),
    V(kObjectData),
};
// The eighteen object variables. CellObjectVariables() hands out this same array.
// MSG_OBJECT_QUERY's reply repeats it and adds kReason, and MSG_MOVER_LINKS puts kEntityType and
// kEntityId in front of it.
constexpr ReceivedLayout kCellObjectReceived[] = {
    {ConnectionKind::World, kCellObjectWorldVars, Tail::None},
};

// 21 MSG_CITIZEN_ADD
constexpr VarRef kCitizenAddSentVars[] = {
    V(kCitizenNumber), V(kCitizenName), V(kCitizenPassword), V(kCitizenEmail),
    V(kCitizenExpirationTime), V(kCitizenPwdExp), V(kCitizenBeta), F(kCitizenEnabled, 1),
    V(kCitizenTrial), V(kCitizenPavEnabled), F(kCitizenCavEnabled, 1), V(kCitizenImmigrationTime),
    V(kCitizenLastLogin), V(kCitizenTotalTime), V(kCitizenPrivacy),
};
// Fifteen variables. Two of them are built with F and carry the fixed value 1, kCitizenEnabled and
// kCitizenCavEnabled; the other thirteen are plain references. The message row has the empty set 0
// and no received layout.
constexpr SentLayout kCitizenAddSent[] = {
    {kCitizenAddSentVars, Tail::None, "lv_citizen_add"},
};

// 22 MSG_CITIZEN_INFO
constexpr VarRef kCitizenInfoUniverseVars[] = {
    V(kCitizenNumber), V(kCitizenName), V(kCitizenUrl), V(kCitizenPassword), V(kCitizenSecPassword),
    V(kCitizenEmail), V(kCitizenComment), V(kCitizenPrivilegePassword), V(kCitizenImmigrationTime),
    V(kCitizenExpirationTime), V(kCitizenPwdExp), V(kCitizenLastLogin), V(kCitizenTotalTime),
    V(kAddress), V(kCitizenBotLimit), V(kCitizenBeta), V(kCitizenEnabled), V(kCitizenTrial),
    V(kCitizenPrivacy), V(kCitizenPavEnabled), V(kCitizenCavEnabled), V(kCitizenOnlineState),
    V(kCitizenSession), V(kCitizenHash), V(kReason),
};
// Twenty-five variables with kReason last. kCitizenBeta, kCitizenEnabled, kCitizenTrial,
// kCitizenPavEnabled and kCitizenCavEnabled each admit a byte or an int according to their rows.
constexpr ReceivedLayout kCitizenInfoReceived[] = {
    {ConnectionKind::Universe, kCitizenInfoUniverseVars, Tail::None},
};

// 23 MSG_CITIZEN_BY_NAME
constexpr VarRef kCitizenByNameSentVars[] = {V(kCitizenName)};
// kCitizenName alone. The message row has no received layout and the empty connection set 0.
constexpr SentLayout kCitizenByNameSent[] = {
    {kCitizenByNameSentVars, Tail::None, "lv_citizen_attributes_by_name"},
};

// 24 MSG_CITIZEN_BY_NUMBER
constexpr VarRef kCitizenByNumberSentVars[] = {V(kCitizenNumber)};
// kCitizenNumber alone, the numeric counterpart of the by-name request.
constexpr SentLayout kCitizenByNumberSent[] = {
    {kCitizenByNumberSentVars, Tail::None, "lv_citizen_attributes_by_number"},
};

// 25 MSG_CITIZEN_CHANGE
constexpr VarRef kCitizenChangeSentVars[] = {
    V(kCitizenNumber), V(kCitizenName), V(kCitizenPassword), V(kCitizenSecPassword),
    V(kCitizenEmail), V(kCitizenPrivilegePassword), V(kCitizenUrl), V(kCitizenComment),
    V(kCitizenExpirationTime), V(kCitizenPwdExp), V(kCitizenBeta), V(kCitizenBotLimit),
    V(kCitizenEnabled), V(kCitizenTrial), V(kCitizenPrivacy), V(kCitizenPavEnabled),
    V(kCitizenCavEnabled),
};
// Seventeen plain references, none fixed, unlike MSG_CITIZEN_ADD. Compared with the add layout it
// gains the second password, privilege password, URL, comment and bot limit, and it lacks the
// immigration time, last login and total time.
constexpr SentLayout kCitizenChangeSent[] = {
    {kCitizenChangeSentVars, Tail::None, "lv_citizen_change"},
};

// 26 MSG_CITIZEN_DELETE
constexpr VarRef kCitizenDeleteSentVars[] = {V(kCitizenNumber)};
// Delete, next and previous below each send only kCitizenNumber, and each has its own label.
constexpr SentLayout kCitizenDeleteSent[] = {
    {kCitizenDeleteSentVars, Tail::None, "lv_citizen_delete"},
};

// 27 MSG_CITIZEN_NEXT
constexpr VarRef kCitizenNextSentVars[] = {V(kCitizenNumber)};
constexpr SentLayout kCitizenNextSent[] = {
    {kCitizenNextSentVars, Tail::None, "lv_citizen_next"},
};

// 28 MSG_CITIZEN_PREVIOUS
constexpr VarRef kCitizenPreviousSentVars[] = {V(kCitizenNumber)};
constexpr SentLayout kCitizenPreviousSent[] = {
    {kCitizenPreviousSentVars, Tail::None, "lv_citizen_previous"},
};

// 29 MSG_CITIZEN_RESULT
constexpr VarRef kCitizenResultUniverseVars[] = {V(kCitizenNumber), V(kReason)};
// The citizen number paired with kReason, Universe only.
constexpr ReceivedLayout kCitizenResultReceived[] = {
    {ConnectionKind::Universe, kCitizenResultUniverseVars, Tail::None},
};

// 30 MSG_CONSOLE_MESSAGE
constexpr VarRef kConsoleMessageSentVars[] = {
    V(kAvatarSession), V(kChatMessage), V(kConsoleRed), V(kConsoleGreen), V(kConsoleBlue),
    V(kConsoleBold), V(kConsoleItalics),
};
// The session comes first, then the text and the five style values (red, green, blue, bold,
// italics).
constexpr SentLayout kConsoleMessageSent[] = {
    {kConsoleMessageSentVars, Tail::None, "lv_console_message"},
};
// The received list is the sent one without the leading kAvatarSession, in the same order.
constexpr VarRef kConsoleMessageWorldVars[] = {
    V(kChatMessage), V(kConsoleRed), V(kConsoleGreen), V(kConsoleBlue), V(kConsoleBold),
    V(kConsoleItalics),
};
constexpr ReceivedLayout kConsoleMessageReceived[] = {
    {ConnectionKind::World, kConsoleMessageWorldVars, Tail::None},
};

// 31 MSG_REPLY_31
constexpr VarRef kReply31UniverseVars[] = {V(kReason)};
// kReason alone on Universe, the same shape as MSG_REPLY_78 and MSG_REPLY_106.
constexpr ReceivedLayout kReply31Received[] = {
    {ConnectionKind::Universe, kReply31UniverseVars, Tail::None},
};

// 34 MSG_CONTACT_STATE
constexpr VarRef kContactStateUniverseVars[] = {
    V(kContactName), V(kContactWorld), V(kContactState), V(kContactNumber), V(kContactOptions),
    V(kContactLastSeen), V(kContactMore),
};
// Seven variables: the name and world strings first, then the numeric fields, with the
// kContactMore byte last.
constexpr ReceivedLayout kContactStateReceived[] = {
    {ConnectionKind::Universe, kContactStateUniverseVars, Tail::None},
};

// 35 MSG_ENTER
constexpr VarRef kEnterSentVars[] = {
    V(kWorldName), V(kWorldTicket), V(kSession), V(kLoginOwner), V(kGlobalEntry), V(kEventMask),
    V(kMachineId),
};
// Seven variables with an empty label: world name, kWorldTicket (at most 255 bytes by its row),
// kSession and kLoginOwner, then the global entry byte, the event mask and the machine id.
constexpr SentLayout kEnterSent[] = {
    {kEnterSentVars, Tail::None, ""},
};
constexpr VarRef kEnterWorldVars[] = {V(kReason)};
// kReason alone on World.
constexpr ReceivedLayout kEnterReceived[] = {
    {ConnectionKind::World, kEnterWorldVars, Tail::None},
};

// 36 MSG_HELLO
constexpr SentLayout kHelloSent[] = {
    {{}, Tail::None, ""},
};

// 37 MSG_HEARTBEAT
constexpr SentLayout kHeartbeatSent[] = {
    {{}, Tail::None, ""},
};
// Empty layouts on all four kinds. The sent layout above is empty too.
constexpr ReceivedLayout kHeartbeatReceived[] = {
    {ConnectionKind::Universe, {}, Tail::None},
    {ConnectionKind::World, {}, Tail::None},
    {ConnectionKind::Transfer, {}, Tail::None},
    {ConnectionKind::Voice, {}, Tail::None},
};

// 39 MSG_LICENSE_ADD
constexpr VarRef kLicenseAddSentVars[] = {
    V(kWorldName), V(kLicensePassword), V(kLicenseEmail), V(kLicenseComment),
    V(kLicenseXferShowRights), V(kLicenseExpirationTime), V(kLicenseHidden),
    V(kLicenseAllowTourists), V(kLicenseUsers), V(kLicenseRange), V(kLicenseVoip),
    V(kLicensePlugins), V(kLicenseShop), V(kLicenseOwner),
};
// Fourteen variables with kLicenseOwner last. kWorldName is the shared world-name variable, whose
// row also covers LV_LICENSE_NAME.
constexpr SentLayout kLicenseAddSent[] = {
    {kLicenseAddSentVars, Tail::None, "lv_license_add"},
};

// 40 MSG_LICENSE_INFO
constexpr VarRef kLicenseInfoUniverseVars[] = {
    V(kWorldName), V(kLicensePassword), V(kLicenseEmail), V(kLicenseComment),
    V(kLicenseXferShowRights), V(kLicenseCreationTime), V(kLicenseExpirationTime),
    V(kLicenseLastStart), V(kLicenseLastStop), V(kLicenseLastAddress), V(kLicenseLastPort),
    V(kLicenseHidden), V(kLicenseAllowTourists), V(kLicenseUsers), V(kLicenseRange),
    V(kLicenseVoip), V(kLicensePlugins), V(kLicenseShop), V(kLicenseOwner), V(kReason),
};
// Twenty variables: the add layout's fourteen plus creation time, last start, last stop, last
// address, last port and kReason. The time fields are placed between kLicenseXferShowRights and
// kLicenseHidden.
constexpr ReceivedLayout kLicenseInfoReceived[] = {
    {ConnectionKind::Universe, kLicenseInfoUniverseVars, Tail::None},
};

// 41 MSG_LICENSE_ATTRIBUTES
constexpr VarRef kLicenseAttributesSentVars[] = {V(kWorldName)};
// Lookup by world name: kWorldName alone.
constexpr SentLayout kLicenseAttributesSent[] = {
    {kLicenseAttributesSentVars, Tail::None, "lv_license_attributes"},
};

// 42 MSG_LICENSE_CHANGE
constexpr VarRef kLicenseChangeSentVars[] = {
    V(kWorldName), V(kLicensePassword), V(kLicenseEmail), V(kLicenseComment),
    V(kLicenseXferShowRights), V(kLicenseExpirationTime), V(kLicenseHidden),
    V(kLicenseAllowTourists), V(kLicenseUsers), V(kLicenseRange), V(kLicenseVoip),
    V(kLicensePlugins), V(kLicenseShop), V(kLicenseOwner),
};
// The add layout's fourteen variables in the same order, under a different label.
constexpr SentLayout kLicenseChangeSent[] = {
    {kLicenseChangeSentVars, Tail::None, "lv_license_change"},
};

// 43 MSG_LICENSE_DELETE
constexpr VarRef kLicenseDeleteSentVars[] = {V(kWorldName)};
// Delete, next and previous each send only kWorldName.
constexpr SentLayout kLicenseDeleteSent[] = {
    {kLicenseDeleteSentVars, Tail::None, "lv_license_delete"},
};

// 44 MSG_LICENSE_NEXT
constexpr VarRef kLicenseNextSentVars[] = {V(kWorldName)};
constexpr SentLayout kLicenseNextSent[] = {
    {kLicenseNextSentVars, Tail::None, "lv_license_next"},
};

// 45 MSG_LICENSE_PREVIOUS
constexpr VarRef kLicensePreviousSentVars[] = {V(kWorldName)};
constexpr SentLayout kLicensePreviousSent[] = {
    {kLicensePreviousSentVars, Tail::None, "lv_license_previous"},
};

// 46 MSG_LICENSE_RESULT
constexpr VarRef kLicenseResultUniverseVars[] = {V(kWorldName), V(kReason)};
// The world name, then kReason.
constexpr ReceivedLayout kLicenseResultReceived[] = {
    {ConnectionKind::Universe, kLicenseResultUniverseVars, Tail::None},
};

// 47 MSG_LOGIN
constexpr VarRef kLoginSentVars[] = {
    F(kBuildNumber, 132), F(kLoginConstant3, 3), V(kLoginOwner), F(kLoginConstant393223, 393223),
    V(kLoginName), V(kLoginEmail), V(kLoginApplication), V(kPrivilegeDigest), V(kMachineId),
};
// Empty label. kBuildNumber is fixed at 132, kLoginConstant3 at 3 and kLoginConstant393223 at
// 393223; the last two sit on either side of kLoginOwner. The remaining five are plain references.
constexpr SentLayout kLoginSent[] = {
    {kLoginSentVars, Tail::None, ""},
};
// Thirteen variables with kReason first. It carries kSession and kCitizenNumber, which the
// kSession and kLoginOwner rows say are sent back in MSG_ENTER, MSG_XFER_LOGIN and MSG_VOIP_LOGIN.
constexpr VarRef kLoginUniverseVars[] = {
    V(kReason), V(kCitizenNumber), V(kCitizenBeta), V(kCitizenTrial), V(kCitizenTimeLeft),
    V(kCitizenPrivacy), V(kCitizenPavEnabled), V(kCitizenCavEnabled), V(kCitizenPwdExp),
    V(kSession), V(kCitizenName), V(kLoginPrivilegeName), V(kCitizenHash),
};
// Universe only.
constexpr ReceivedLayout kLoginReceived[] = {
    {ConnectionKind::Universe, kLoginUniverseVars, Tail::None},
};

// 48 MSG_SAY
constexpr VarRef kSaySent1Vars[] = {V(kChatMessage), F(kChatChannel, 1), V(kChatTargetTypes)};
// The second form leaves kChatChannel variable and adds kChatTargetSession. The first form fixes
// the channel at 1 and has no target session.
constexpr VarRef kSaySent2Vars[] = {
    V(kChatMessage), V(kChatChannel), V(kChatTargetTypes), V(kChatTargetSession),
};
// Two sent variants under one message number, told apart by their labels, lv_say and
// lv_say_channel.
constexpr SentLayout kSaySent[] = {
    {kSaySent1Vars, Tail::None, "lv_say"},
    {kSaySent2Vars, Tail::None, "lv_say_channel"},
};
// Text, speaker name, session and citizen, then the chat type and channel.
constexpr VarRef kSayWorldVars[] = {
    V(kChatMessage), V(kAvatarName), V(kAvatarSession), V(kAvatarCitizen), V(kChatType),
    V(kChatChannel),
};
constexpr ReceivedLayout kSayReceived[] = {
    {ConnectionKind::World, kSayWorldVars, Tail::None},
};

// 49 MSG_OBJECT_ADD
constexpr VarRef kObjectAddSentVars[] = {
    V(kObjectNumber), V(kObjectX), V(kObjectY), V(kObjectZ), V(kObjectYaw), V(kObjectTilt),
    V(kObjectRoll), V(kObjectCallbackReference),
};
// Eight variables then the object payload tail. kObjectCallbackReference is the last plain
// variable in every object add, change, load and delete layout sent in this table, including the
// session forms.
constexpr SentLayout kObjectAddSent[] = {
    {kObjectAddSentVars, Tail::ObjectPayload, "lv_object_add"},
};
// The session, cell X and Z and the cell sequence come before Tail::CellObject.
constexpr VarRef kObjectAddWorldVars[] = {V(kSession), V(kCellX), V(kCellZ), V(kCellSequence)};
// World only. The sent form has no cell fields, while this one has no object number or position
// variables before its tail.
constexpr ReceivedLayout kObjectAddReceived[] = {
    {ConnectionKind::World, kObjectAddWorldVars, Tail::CellObject},
};

// 50 MSG_OBJECT_CHANGE
constexpr VarRef kObjectChangeSentVars[] = {
    V(kObjectChangeId), V(kObjectOldX), V(kObjectOldZ), V(kObjectNumber), V(kObjectX), V(kObjectY),
    V(kObjectZ), V(kObjectYaw), V(kObjectTilt), V(kObjectRoll), V(kObjectOwner),
    V(kObjectCallbackReference),
};
// Twelve variables: the object's id and old X and Z first, then number, position, rotation, owner
// and callback reference, then the payload tail. The message row has no received layout.
constexpr SentLayout kObjectChangeSent[] = {
    {kObjectChangeSentVars, Tail::ObjectPayload, "lv_object_change"},
};

// 51 MSG_OBJECT_CLICK
constexpr VarRef kObjectClickSentVars[] = {
    V(kObjectNumber), V(kCellX), V(kCellZ), V(kObjectSync), V(kObjectSessionTo),
};
// Number, cell X and Z, sync and kObjectSessionTo. MSG_OBJECT_BUMP sends the same five variables
// in the same order.
constexpr SentLayout kObjectClickSent[] = {
    {kObjectClickSentVars, Tail::None, "lv_object_click"},
};
// Only kAvatarName and kAvatarSession, the same pair as the bump reply.
constexpr VarRef kObjectClickWorldVars[] = {V(kAvatarName), V(kAvatarSession)};
constexpr ReceivedLayout kObjectClickReceived[] = {
    {ConnectionKind::World, kObjectClickWorldVars, Tail::None},
};

// 52 MSG_OBJECT_DELETE
constexpr VarRef kObjectDeleteSentVars[] = {
    V(kObjectId), V(kObjectNumber), V(kObjectX), V(kObjectZ), V(kObjectCallbackReference),
};
// Id, number, X and Z of the object, then the callback reference.
constexpr SentLayout kObjectDeleteSent[] = {
    {kObjectDeleteSentVars, Tail::None, "lv_object_delete"},
};
// The received form opens with kSession and ends with the cell X, cell Z and sequence.
constexpr VarRef kObjectDeleteWorldVars[] = {
    V(kSession), V(kObjectId), V(kObjectNumber), V(kCellX), V(kCellZ), V(kCellSequence),
};
constexpr ReceivedLayout kObjectDeleteReceived[] = {
    {ConnectionKind::World, kObjectDeleteWorldVars, Tail::None},
};

// 53 MSG_DELETE_ALL_OBJECTS
constexpr SentLayout kDeleteAllObjectsSent[] = {
    {{}, Tail::None, "lv_delete_all_objects"},
};
constexpr VarRef kDeleteAllObjectsWorldVars[] = {V(kReason)};
// kReason alone, the reply to a sent layout that has no variables.
constexpr ReceivedLayout kDeleteAllObjectsReceived[] = {
    {ConnectionKind::World, kDeleteAllObjectsWorldVars, Tail::None},
};

// 54 MSG_OBJECT_LOAD
constexpr VarRef kObjectLoadSentVars[] = {
    V(kObjectNumber), V(kObjectOwner), V(kObjectBuildTimestamp), V(kObjectX), V(kObjectY),
    V(kObjectZ), V(kObjectYaw), V(kObjectTilt), V(kObjectRoll), V(kObjectCallbackReference),
};
// Ten variables including owner and build timestamp, which the add layout lacks, then the payload
// tail.
constexpr SentLayout kObjectLoadSent[] = {
    {kObjectLoadSentVars, Tail::ObjectPayload, "lv_object_load"},
};

// 55 MSG_OBJECT_RESULT
constexpr VarRef kObjectResultWorldVars[] = {
    V(kObjectNumber), V(kObjectId), V(kObjectCallbackReference), V(kCellX), V(kCellZ), V(kReason),
};
// Number, id, callback reference, cell X and Z, then kReason. Here the callback reference comes
// before the cell position.
constexpr ReceivedLayout kObjectResultReceived[] = {
    {ConnectionKind::World, kObjectResultWorldVars, Tail::None},
};

// 56 MSG_OBJECT_SELECT
constexpr VarRef kObjectSelectSentVars[] = {V(kObjectNumber), V(kCellX), V(kCellZ)};
// Number with cell X and Z.
constexpr SentLayout kObjectSelectSent[] = {
    {kObjectSelectSentVars, Tail::None, "lv_object_select"},
};
// Name and session first, then the object's id, number and cell X and Z.
constexpr VarRef kObjectSelectWorldVars[] = {
    V(kAvatarName), V(kAvatarSession), V(kObjectId), V(kObjectNumber), V(kCellX), V(kCellZ),
};
constexpr ReceivedLayout kObjectSelectReceived[] = {
    {ConnectionKind::World, kObjectSelectWorldVars, Tail::None},
};

// 57 MSG_QUERY
constexpr VarRef kQuerySentVars[] = {V(kQuerySectorX), V(kQuerySectorZ)};
// Two sector coordinates then a 3x3 grid tail. MSG_QUERY_5X5 below differs only in its 5x5 tail
// and its label.
constexpr SentLayout kQuerySent[] = {
    {kQuerySentVars, Tail::QueryGrid3x3, "lv_query"},
};

// 58 MSG_QUERY_5X5
constexpr VarRef kQuery5x5SentVars[] = {V(kQuerySectorX), V(kQuerySectorZ)};
// Same two variables; only the tail kind changes.
constexpr SentLayout kQuery5x5Sent[] = {
    {kQuery5x5SentVars, Tail::QueryGrid5x5, "lv_query_5x5"},
};

// 59 MSG_QUERY_PARTIAL
constexpr ReceivedLayout kQueryPartialReceived[] = {
    {ConnectionKind::World, {}, Tail::None},
};

// 60 MSG_QUERY_COMPLETE
constexpr ReceivedLayout kQueryCompleteReceived[] = {
    {ConnectionKind::World, {}, Tail::None},
};

// 61 MSG_RELOAD_REGISTRY
constexpr SentLayout kReloadRegistrySent[] = {
    {{}, Tail::None, "lv_world_reload_registry"},
};
constexpr VarRef kReloadRegistryWorldVars[] = {V(kReason)};
// kReason alone on World.
constexpr ReceivedLayout kReloadRegistryReceived[] = {
    {ConnectionKind::World, kReloadRegistryWorldVars, Tail::None},
};

// 62 MSG_ADMIN_LOGIN
constexpr VarRef kAdminLoginSentVars[] = {
    V(kAdminPassword), F(kBuildNumber, 132), F(kLoginConstant3, 3),
};
// The administration password comes before the fixed build 132 and constant 3. The label is empty.
constexpr SentLayout kAdminLoginSent[] = {
    {kAdminLoginSentVars, Tail::None, ""},
};
// kServerBuild before kReason.
constexpr VarRef kAdminLoginWorldVars[] = {V(kServerBuild), V(kReason)};
constexpr ReceivedLayout kAdminLoginReceived[] = {
    {ConnectionKind::World, kAdminLoginWorldVars, Tail::None},
};

// 65 MSG_ADMIN_WORLD_ADD
constexpr VarRef kAdminWorldAddSent1Vars[] = {
    V(kServerEnabled), V(kServerName), V(kServerPassword), V(kServerRegistry), V(kServerCaretakers),
};
// The second variant is only id and instance.
constexpr VarRef kAdminWorldAddSent2Vars[] = {V(kServerId), V(kServerInstance)};
// Two variants. The one labelled lv_server_world_add sends the five server fields; the one
// labelled lv_server_world_instance_add sends id and instance.
constexpr SentLayout kAdminWorldAddSent[] = {
    {kAdminWorldAddSent1Vars, Tail::None, "lv_server_world_add"},
    {kAdminWorldAddSent2Vars, Tail::None, "lv_server_world_instance_add"},
};

// 66 MSG_ADMIN_WORLD_CHANGE
constexpr VarRef kAdminWorldChangeSentVars[] = {
    V(kServerId), V(kServerEnabled), V(kServerName), V(kServerPassword), V(kServerRegistry),
    V(kServerCaretakers),
};
// The server id, then the same five fields as the first add variant, in the same order.
constexpr SentLayout kAdminWorldChangeSent[] = {
    {kAdminWorldChangeSentVars, Tail::None, "lv_server_world_change"},
};

// 67 MSG_ADMIN_WORLD_DELETE
constexpr VarRef kAdminWorldDeleteSent1Vars[] = {V(kServerId), F(kServerInstance, 0)};
// The first delete variant fixes kServerInstance at 0.
constexpr VarRef kAdminWorldDeleteSent2Vars[] = {V(kServerId), V(kServerInstance)};
// The second delete variant sends kServerInstance as a plain reference, told apart by its instance
// label.
constexpr SentLayout kAdminWorldDeleteSent[] = {
    {kAdminWorldDeleteSent1Vars, Tail::None, "lv_server_world_delete"},
    {kAdminWorldDeleteSent2Vars, Tail::None, "lv_server_world_instance_delete"},
};
constexpr VarRef kAdminWorldDeleteWorldVars[] = {V(kServerId), V(kServerInstance)};
// Id and instance, World only.
constexpr ReceivedLayout kAdminWorldDeleteReceived[] = {
    {ConnectionKind::World, kAdminWorldDeleteWorldVars, Tail::None},
};

// 68 MSG_ADMIN_WORLD_LIST
constexpr VarRef kAdminWorldListSentVars[] = {V(kServerId)};
// A server id alone.
constexpr SentLayout kAdminWorldListSent[] = {
    {kAdminWorldListSentVars, Tail::None, "lv_server_world_list"},
};
// Fifteen fields per server: the ten numeric ones first, then the enabled byte and the four
// strings in the add layout's order.
constexpr VarRef kAdminWorldListWorldVars[] = {
    V(kServerId), V(kServerInstance), V(kServerExpiration), V(kServerMaxUsers), V(kServerObjects),
    V(kServerSize), V(kServerStartRc), V(kServerState), V(kServerTerrainNodes), V(kServerUsers),
    V(kServerEnabled), V(kServerName), V(kServerPassword), V(kServerRegistry), V(kServerCaretakers),
};
constexpr ReceivedLayout kAdminWorldListReceived[] = {
    {ConnectionKind::World, kAdminWorldListWorldVars, Tail::None},
};

// 69 MSG_ADMIN_WORLD_LIST_END
constexpr VarRef kAdminWorldListEndWorldVars[] = {V(kServerMore), V(kReason)};
// kServerMore byte, then kReason.
constexpr ReceivedLayout kAdminWorldListEndReceived[] = {
    {ConnectionKind::World, kAdminWorldListEndWorldVars, Tail::None},
};

// 70 MSG_ADMIN_WORLD_RESULT
constexpr VarRef kAdminWorldResultWorldVars[] = {
    V(kServerName), V(kServerId), V(kServerInstance), V(kReason),
};
// Name, id and instance, then kReason.
constexpr ReceivedLayout kAdminWorldResultReceived[] = {
    {ConnectionKind::World, kAdminWorldResultWorldVars, Tail::None},
};

// 71 MSG_ADMIN_WORLD_SET
constexpr VarRef kAdminWorldSetSentVars[] = {V(kServerId)};
// Set, start and stop below each send the server id alone.
constexpr SentLayout kAdminWorldSetSent[] = {
    {kAdminWorldSetSentVars, Tail::None, "lv_server_world_set"},
};

// 72 MSG_ADMIN_WORLD_START
constexpr VarRef kAdminWorldStartSentVars[] = {V(kServerId)};
constexpr SentLayout kAdminWorldStartSent[] = {
    {kAdminWorldStartSentVars, Tail::None, "lv_server_world_start"},
};

// 73 MSG_ADMIN_WORLD_STOP
constexpr VarRef kAdminWorldStopSentVars[] = {V(kServerId)};
constexpr SentLayout kAdminWorldStopSent[] = {
    {kAdminWorldStopSentVars, Tail::None, "lv_server_world_stop"},
};

// 74 MSG_STATE_CHANGE
constexpr VarRef kStateChangeSentVars[] = {
    V(kX), V(kY), V(kZ), V(kYaw), V(kAvatarPitch), V(kAvatarType), V(kAvatarGesture),
    V(kAvatarZone), V(kAvatarState),
};
// Nine values with no session: position, yaw, pitch, type, gesture, zone and state.
constexpr SentLayout kStateChangeSent[] = {
    {kStateChangeSentVars, Tail::None, "lv_state_change"},
};

// 75 MSG_TELEGRAM
constexpr VarRef kTelegramUniverseVars[] = {
    V(kTelegramFrom), V(kTelegramText), V(kTelegramSent), V(kTelegramMore),
};
// Sender, text and sent time, then the kTelegramMore byte.
constexpr ReceivedLayout kTelegramReceived[] = {
    {ConnectionKind::Universe, kTelegramUniverseVars, Tail::None},
};

// 76 MSG_PROBE_REPLY
constexpr SentLayout kProbeReplySent[] = {
    {{}, Tail::None, ""},
};

// 77 MSG_PROBE
constexpr ReceivedLayout kProbeReceived[] = {
    {ConnectionKind::Universe, {}, Tail::None},
};

// 78 MSG_REPLY_78
constexpr VarRef kReply78UniverseVars[] = {V(kReason)};
// kReason alone, Universe only.
constexpr ReceivedLayout kReply78Received[] = {
    {ConnectionKind::Universe, kReply78UniverseVars, Tail::None},
};

// 79 MSG_TELEPORT
constexpr VarRef kTeleportSentVars[] = {
    V(kAvatarSession), V(kTeleportWorld), V(kTeleportX), V(kTeleportY), V(kTeleportZ),
    V(kTeleportYaw), V(kTeleportWarp),
};
// Session, world, X, Y, Z, yaw, then the warp byte.
constexpr SentLayout kTeleportSent[] = {
    {kTeleportSentVars, Tail::None, "lv_teleport"},
};
// The received order puts the coordinates and warp first and the world name last.
constexpr VarRef kTeleportWorldVars[] = {
    V(kTeleportX), V(kTeleportY), V(kTeleportZ), V(kTeleportYaw), V(kTeleportWarp),
    V(kTeleportWorld),
};
constexpr ReceivedLayout kTeleportReceived[] = {
    {ConnectionKind::World, kTeleportWorldVars, Tail::None},
};

// 80 MSG_TERRAIN_BEGIN
constexpr VarRef kTerrainBeginWorldVars[] = {V(kTerrainPageX), V(kTerrainPageZ)};
// Page X and Z only; MSG_TERRAIN_CHANGED below has the same two variables.
constexpr ReceivedLayout kTerrainBeginReceived[] = {
    {ConnectionKind::World, kTerrainBeginWorldVars, Tail::None},
};

// 81 MSG_TERRAIN_CHANGED
constexpr VarRef kTerrainChangedWorldVars[] = {V(kTerrainPageX), V(kTerrainPageZ)};
constexpr ReceivedLayout kTerrainChangedReceived[] = {
    {ConnectionKind::World, kTerrainChangedWorldVars, Tail::None},
};

// 82 MSG_TERRAIN_DATA
constexpr VarRef kTerrainDataWorldVars[] = {
    V(kTerrainPageX), V(kTerrainPageZ), V(kTerrainNodeX), V(kTerrainNodeZ), V(kTerrainHalfNodeSize),
    V(kTerrainAllTextures), V(kTerrainAllHeights), V(kTerrainTextures), V(kTerrainHeights),
};
// Nine variables. The two all-nodes bytes come before kTerrainTextures and kTerrainHeights, whose
// rows admit more than one type. Textures come before heights here.
constexpr ReceivedLayout kTerrainDataReceived[] = {
    {ConnectionKind::World, kTerrainDataWorldVars, Tail::None},
};

// 83 MSG_TERRAIN_DELETE_ALL
constexpr SentLayout kTerrainDeleteAllSent[] = {
    {{}, Tail::None, "lv_terrain_delete_all"},
};
constexpr VarRef kTerrainDeleteAllWorldVars[] = {V(kReason)};
// kReason alone.
constexpr ReceivedLayout kTerrainDeleteAllReceived[] = {
    {ConnectionKind::World, kTerrainDeleteAllWorldVars, Tail::None},
};

// 84 MSG_TERRAIN_END
constexpr VarRef kTerrainEndWorldVars[] = {V(kTerrainComplete), V(kTerrainSequence)};
// kTerrainComplete, which admits a byte or an int, then the sequence.
constexpr ReceivedLayout kTerrainEndReceived[] = {
    {ConnectionKind::World, kTerrainEndWorldVars, Tail::None},
};

// 85 MSG_TERRAIN_LOAD_NODE
constexpr VarRef kTerrainLoadNodeSentVars[] = {
    V(kTerrainPageX), V(kTerrainPageZ), V(kTerrainNodeX), V(kTerrainNodeZ), V(kTerrainHalfNodeSize),
    V(kTerrainHeightCount), V(kTerrainTextureCount), V(kTerrainHeights), V(kTerrainTextures),
};
// Page, node X and Z, half node size, then the height and texture counts. The height block comes
// before the texture block, the reverse of MSG_TERRAIN_DATA.
constexpr SentLayout kTerrainLoadNodeSent[] = {
    {kTerrainLoadNodeSentVars, Tail::None, "lv_terrain_load_node"},
};
constexpr VarRef kTerrainLoadNodeWorldVars[] = {V(kReason)};
// kReason alone on World.
constexpr ReceivedLayout kTerrainLoadNodeReceived[] = {
    {ConnectionKind::World, kTerrainLoadNodeWorldVars, Tail::None},
};

// 86 MSG_TERRAIN_NEXT
constexpr VarRef kTerrainNextSentVars[] = {
    V(kTerrainPageX), V(kTerrainPageZ), V(kTerrainNodeX), V(kTerrainNodeZ), V(kTerrainHalfNodeSize),
};
// The node's address only: page X and Z, node X and Z, half node size.
constexpr SentLayout kTerrainNextSent[] = {
    {kTerrainNextSentVars, Tail::None, "lv_terrain_next"},
};
constexpr VarRef kTerrainNextWorldVars[] = {V(kTerrainComplete), V(kReason)};
// kTerrainComplete before kReason.
constexpr ReceivedLayout kTerrainNextReceived[] = {
    {ConnectionKind::World, kTerrainNextWorldVars, Tail::None},
};

// 87 MSG_TERRAIN_QUERY
constexpr VarRef kTerrainQuerySentVars[] = {
    V(kTerrainPageX), V(kTerrainPageZ), V(kTerrainSequence),
};
// Page X and Z plus kTerrainSequence. The message row has no received layout.
constexpr SentLayout kTerrainQuerySent[] = {
    {kTerrainQuerySentVars, Tail::None, "lv_terrain_query"},
};

// 88 MSG_TERRAIN_SET
constexpr VarRef kTerrainSetSentVars[] = {
    V(kTerrainSetX), V(kTerrainSetZ), V(kTerrainHeightCount), V(kTerrainTextures),
    V(kTerrainHeights),
};
// X, Z and the height count, then textures before heights, unlike the load node layout.
constexpr SentLayout kTerrainSetSent[] = {
    {kTerrainSetSentVars, Tail::None, "lv_terrain_set"},
};
constexpr VarRef kTerrainSetWorldVars[] = {V(kReason)};
// kReason alone on World.
constexpr ReceivedLayout kTerrainSetReceived[] = {
    {ConnectionKind::World, kTerrainSetWorldVars, Tail::None},
};

// 89 MSG_TOOLBAR_CLICK
constexpr VarRef kToolbarClickSentVars[] = {V(kToolbarId)};
// The toolbar id alone. The received form adds kToolbarSession.
constexpr SentLayout kToolbarClickSent[] = {
    {kToolbarClickSentVars, Tail::None, "lv_toolbar_click"},
};
constexpr VarRef kToolbarClickWorldVars[] = {V(kToolbarId), V(kToolbarSession)};
constexpr ReceivedLayout kToolbarClickReceived[] = {
    {ConnectionKind::World, kToolbarClickWorldVars, Tail::None},
};

// 90 MSG_URL
constexpr VarRef kUrlSentVars[] = {
    V(kAvatarSession), V(kUrlName), V(kUrlTarget), V(kUrlTarget3d), V(kUrlPost),
};
// Session, URL name, target, the 3D byte, then the post string.
constexpr SentLayout kUrlSent[] = {
    {kUrlSentVars, Tail::None, "lv_url_send"},
};
// The received order differs: session, the 3D byte, kAvatarName, then name, target and post.
constexpr VarRef kUrlWorldVars[] = {
    V(kAvatarSession), V(kUrlTarget3d), V(kAvatarName), V(kUrlName), V(kUrlTarget), V(kUrlPost),
};
constexpr ReceivedLayout kUrlReceived[] = {
    {ConnectionKind::World, kUrlWorldVars, Tail::None},
};

// 91 MSG_URL_CLICK
constexpr VarRef kUrlClickSentVars[] = {V(kUrlName)};
// The URL name alone. The received form puts the session and avatar name in front of it.
constexpr SentLayout kUrlClickSent[] = {
    {kUrlClickSentVars, Tail::None, "lv_url_click"},
};
constexpr VarRef kUrlClickWorldVars[] = {V(kAvatarSession), V(kAvatarName), V(kUrlName)};
constexpr ReceivedLayout kUrlClickReceived[] = {
    {ConnectionKind::World, kUrlClickWorldVars, Tail::None},
};

// 92 MSG_USER_LIST
constexpr VarRef kUserListSentVars[] = {V(kUserListContinuation)};
// The continuation value alone. MSG_USER_LIST_END returns one, together with the more byte and
// kReason.
constexpr SentLayout kUserListSent[] = {
    {kUserListSentVars, Tail::None, "lv_user_list"},
};
// Eight fields per user: name, world and e-mail strings, the state byte, then citizen, privilege,
// address and id.
constexpr VarRef kUserListUniverseVars[] = {
    V(kUserlistName), V(kUserlistWorld), V(kUserlistEmail), V(kUserlistState), V(kUserlistCitizen),
    V(kUserlistPrivilege), V(kUserlistAddress), V(kUserlistId),
};
constexpr ReceivedLayout kUserListReceived[] = {
    {ConnectionKind::Universe, kUserListUniverseVars, Tail::None},
};

// 93 MSG_USER_LIST_END
constexpr VarRef kUserListEndUniverseVars[] = {
    V(kUserListContinuation), V(kUserlistMore), V(kReason),
};
// Continuation, the more byte, then kReason.
constexpr ReceivedLayout kUserListEndReceived[] = {
    {ConnectionKind::Universe, kUserListEndUniverseVars, Tail::None},
};

// 94 MSG_VOIP_DATA
constexpr VarRef kVoipDataReceivedVars[] = {V(kVoipData)};
// The Voice and World rows share one list holding kVoipData alone. The message row's set is kWorld
// | kVoice.
constexpr ReceivedLayout kVoipDataReceived[] = {
    {ConnectionKind::Voice, kVoipDataReceivedVars, Tail::None},
    {ConnectionKind::World, kVoipDataReceivedVars, Tail::None},
};

// 95 MSG_WHISPER
constexpr VarRef kWhisperSentVars[] = {V(kAvatarSession), V(kChatMessage)};
// Session and text. The message row has no received layout.
constexpr SentLayout kWhisperSent[] = {
    {kWhisperSentVars, Tail::None, "lv_whisper"},
};

// 96 MSG_WORLD_LIST
constexpr VarRef kWorldListSentVars[] = {V(kWorldListContinuation)};
// The continuation value alone, as for the user list.
constexpr SentLayout kWorldListSent[] = {
    {kWorldListSentVars, Tail::None, "lv_world_list"},
};
// Name, rating byte, status byte, then the user and bot counts.
constexpr VarRef kWorldListUniverseVars[] = {
    V(kWorldlistName), V(kWorldlistRating), V(kWorldlistStatus), V(kWorldlistUsers),
    V(kWorldlistBots),
};
constexpr ReceivedLayout kWorldListReceived[] = {
    {ConnectionKind::Universe, kWorldListUniverseVars, Tail::None},
};

// 97 MSG_WORLD_LIST_END
constexpr VarRef kWorldListEndUniverseVars[] = {
    V(kWorldListContinuation), V(kWorldlistMore), V(kReason),
};
// Continuation, the more byte, then kReason.
constexpr ReceivedLayout kWorldListEndReceived[] = {
    {ConnectionKind::Universe, kWorldListEndUniverseVars, Tail::None},
};

// 98 MSG_WORLD_LOOKUP
constexpr VarRef kWorldLookupSentVars[] = {V(kWorldName)};
// kWorldName alone, with an empty label.
constexpr SentLayout kWorldLookupSent[] = {
    {kWorldLookupSentVars, Tail::None, ""},
};
// kReason first, then name, server address, port and the entry ticket.
constexpr VarRef kWorldLookupUniverseVars[] = {
    V(kReason), V(kWorldName), V(kWorldServerAddress), V(kWorldServerPort), V(kWorldTicket),
};
constexpr ReceivedLayout kWorldLookupReceived[] = {
    {ConnectionKind::Universe, kWorldLookupUniverseVars, Tail::None},
};

// 101 MSG_GREETING
constexpr ReceivedLayout kGreetingReceived[] = {
    {ConnectionKind::Universe, {}, Tail::None},
    {ConnectionKind::World, {}, Tail::None},
    {ConnectionKind::Transfer, {}, Tail::None},
    {ConnectionKind::Voice, {}, Tail::None},
};

// 103 MSG_JOIN
constexpr VarRef kJoinSentVars[] = {V(kCitizenNumber)};
// kCitizenNumber alone.
constexpr SentLayout kJoinSent[] = {
    {kJoinSentVars, Tail::None, "lv_join"},
};
// Number and name.
constexpr VarRef kJoinUniverseVars[] = {V(kCitizenNumber), V(kCitizenName)};
constexpr ReceivedLayout kJoinReceived[] = {
    {ConnectionKind::Universe, kJoinUniverseVars, Tail::None},
};

// 104 MSG_JOIN_REPLY
constexpr VarRef kJoinReplySentVars[] = {
    V(kCitizenNumber), V(kReason), V(kWorldName), V(kX), V(kY), V(kZ), V(kYaw),
};
// Number, reason, world, then X, Y, Z and yaw.
constexpr SentLayout kJoinReplySent[] = {
    {kJoinReplySentVars, Tail::None, "lv_join_reply"},
};
// The same seven reordered: number, coordinates and yaw, world, and kReason last.
constexpr VarRef kJoinReplyUniverseVars[] = {
    V(kCitizenNumber), V(kX), V(kY), V(kZ), V(kYaw), V(kWorldName), V(kReason),
};
constexpr ReceivedLayout kJoinReplyReceived[] = {
    {ConnectionKind::Universe, kJoinReplyUniverseVars, Tail::None},
};

// 105 MSG_SEND_FILE
constexpr VarRef kSendFileUniverseVars[] = {
    V(kCitizenName), V(kCitizenNumber), V(kSession), V(kAddress), V(kFileSession),
};
// Sender name and number, session, address, then kFileSession.
constexpr ReceivedLayout kSendFileReceived[] = {
    {ConnectionKind::Universe, kSendFileUniverseVars, Tail::None},
};

// 106 MSG_REPLY_106
constexpr VarRef kReply106UniverseVars[] = {V(kReason)};
// kReason alone on Universe.
constexpr ReceivedLayout kReply106Received[] = {
    {ConnectionKind::Universe, kReply106UniverseVars, Tail::None},
};

// 107 MSG_NOISE
constexpr VarRef kNoiseSentVars[] = {V(kAvatarSession), V(kSoundName)};
// Session and sound name are sent. The received form carries only the sound name.
constexpr SentLayout kNoiseSent[] = {
    {kNoiseSentVars, Tail::None, "lv_noise"},
};
constexpr VarRef kNoiseWorldVars[] = {V(kSoundName)};
constexpr ReceivedLayout kNoiseReceived[] = {
    {ConnectionKind::World, kNoiseWorldVars, Tail::None},
};

// 108 MSG_WORLD_ATTRIBUTES_SEND
constexpr VarRef kWorldAttributesSendSentVars[] = {V(kAddressedSession)};
// kAddressedSession, then the attribute tail of kind WorldAttributesAfterSession, not the plain
// WorldAttributes tail that MSG_ATTRIBUTES_CHANGE uses.
constexpr SentLayout kWorldAttributesSendSent[] = {
    {kWorldAttributesSendSentVars, Tail::WorldAttributesAfterSession, "lv_world_attributes_send"},
};

// 109 MSG_CAMERA_SET
constexpr VarRef kCameraSetSentVars[] = {
    V(kAvatarSession), V(kCameraLocationType), V(kCameraLocationSession), V(kCameraLocationObject),
    V(kCameraTargetType), V(kCameraTargetSession), V(kCameraTargetObject),
};
// Session, then the location type, session and object, then the target type, session and object.
constexpr SentLayout kCameraSetSent[] = {
    {kCameraSetSentVars, Tail::None, "lv_camera_set"},
};
// The sent list without its leading kAvatarSession.
constexpr VarRef kCameraSetWorldVars[] = {
    V(kCameraLocationType), V(kCameraLocationSession), V(kCameraLocationObject),
    V(kCameraTargetType), V(kCameraTargetSession), V(kCameraTargetObject),
};
constexpr ReceivedLayout kCameraSetReceived[] = {
    {ConnectionKind::World, kCameraSetWorldVars, Tail::None},
};

// 110 MSG_BOTMENU
constexpr VarRef kBotmenuSentVars[] = {V(kBotmenuToSession), V(kVoipData), V(kBotmenuAnswer)};
// The target session, then kVoipData and kBotmenuAnswer. kVoipData's row says it also carries the
// bot menu question.
constexpr SentLayout kBotmenuSent[] = {
    {kBotmenuSentVars, Tail::None, "lv_botmenu_send"},
};
// Sender name and session, then the same two data fields.
constexpr VarRef kBotmenuWorldVars[] = {
    V(kBotmenuFromName), V(kBotmenuFromSession), V(kVoipData), V(kBotmenuAnswer),
};
constexpr ReceivedLayout kBotmenuReceived[] = {
    {ConnectionKind::World, kBotmenuWorldVars, Tail::None},
};

// 111 MSG_BOTMENU_RESULT
constexpr VarRef kBotmenuResultWorldVars[] = {V(kReason)};
// kReason alone on World.
constexpr ReceivedLayout kBotmenuResultReceived[] = {
    {ConnectionKind::World, kBotmenuResultWorldVars, Tail::None},
};

// 112 MSG_EJECTION
constexpr VarRef kEjectionSentVars[] = {V(kEjectDuration), V(kSession)};
// The duration, then kSession.
constexpr SentLayout kEjectionSent[] = {
    {kEjectionSentVars, Tail::None, "lv_world_eject"},
};
// Universe form: address, comment, creation and expiration times, then kReason.
constexpr VarRef kEjectionUniverseVars[] = {
    V(kEjectionAddress), V(kEjectionComment), V(kEjectionCreationTime), V(kEjectionExpirationTime),
    V(kReason),
};
// The World form puts kEjectionType in front; the rest is in the same order.
constexpr VarRef kEjectionWorldVars[] = {
    V(kEjectionType), V(kEjectionAddress), V(kEjectionComment), V(kEjectionCreationTime),
    V(kEjectionExpirationTime), V(kReason),
};
// Two rows, so FindReceived returns a different list for Universe than for World.
constexpr ReceivedLayout kEjectionReceived[] = {
    {ConnectionKind::Universe, kEjectionUniverseVars, Tail::None},
    {ConnectionKind::World, kEjectionWorldVars, Tail::None},
};

// 113 MSG_EJECTION_ADD
constexpr VarRef kEjectionAddSent1Vars[] = {
    V(kEjectionAddress), V(kEjectionExpirationTime), V(kEjectionComment),
};
constexpr VarRef kEjectionAddSent2Vars[] = {
    V(kEjectionType), V(kEjectionAddress), V(kEjectionExpirationTime), V(kEjectionComment),
};
// Two variants; the second adds kEjectionType in front. Delete, lookup, next and previous below
// follow the same pattern, with the lv_universe_ label first.
constexpr SentLayout kEjectionAddSent[] = {
    {kEjectionAddSent1Vars, Tail::None, "lv_universe_ejection_add"},
    {kEjectionAddSent2Vars, Tail::None, "lv_world_ejection_add"},
};

// 114 MSG_EJECTION_DELETE
constexpr VarRef kEjectionDeleteSent1Vars[] = {V(kEjectionAddress)};
constexpr VarRef kEjectionDeleteSent2Vars[] = {V(kEjectionType), V(kEjectionAddress)};
// Address alone, or type and address.
constexpr SentLayout kEjectionDeleteSent[] = {
    {kEjectionDeleteSent1Vars, Tail::None, "lv_universe_ejection_delete"},
    {kEjectionDeleteSent2Vars, Tail::None, "lv_world_ejection_delete"},
};

// 115 MSG_EJECTION_LOOKUP
constexpr VarRef kEjectionLookupSent1Vars[] = {V(kEjectionAddress)};
constexpr VarRef kEjectionLookupSent2Vars[] = {V(kEjectionType), V(kEjectionAddress)};
// Address alone, or type and address.
constexpr SentLayout kEjectionLookupSent[] = {
    {kEjectionLookupSent1Vars, Tail::None, "lv_universe_ejection_lookup"},
    {kEjectionLookupSent2Vars, Tail::None, "lv_world_ejection_lookup"},
};

// 116 MSG_EJECTION_NEXT
constexpr VarRef kEjectionNextSent1Vars[] = {V(kEjectionAddress)};
constexpr VarRef kEjectionNextSent2Vars[] = {V(kEjectionType), V(kEjectionAddress)};
// Address alone, or type and address.
constexpr SentLayout kEjectionNextSent[] = {
    {kEjectionNextSent1Vars, Tail::None, "lv_universe_ejection_next"},
    {kEjectionNextSent2Vars, Tail::None, "lv_world_ejection_next"},
};

// 117 MSG_EJECTION_PREVIOUS
constexpr VarRef kEjectionPreviousSent1Vars[] = {V(kEjectionAddress)};
constexpr VarRef kEjectionPreviousSent2Vars[] = {V(kEjectionType), V(kEjectionAddress)};
// Address alone, or type and address.
constexpr SentLayout kEjectionPreviousSent[] = {
    {kEjectionPreviousSent1Vars, Tail::None, "lv_universe_ejection_previous"},
    {kEjectionPreviousSent2Vars, Tail::None, "lv_world_ejection_previous"},
};

// 118 MSG_EJECTION_RESULT
constexpr VarRef kEjectionResultUniverseVars[] = {V(kEjectionAddress), V(kReason)};
constexpr VarRef kEjectionResultWorldVars[] = {V(kEjectionType), V(kEjectionAddress), V(kReason)};
// Universe pairs the address with kReason; World also puts the type in front.
constexpr ReceivedLayout kEjectionResultReceived[] = {
    {ConnectionKind::Universe, kEjectionResultUniverseVars, Tail::None},
    {ConnectionKind::World, kEjectionResultWorldVars, Tail::None},
};

// 119 MSG_WORLD_DISCONNECT
constexpr VarRef kWorldDisconnectWorldVars[] = {V(kDisconnectReason)};
// kDisconnectReason alone on World.
constexpr ReceivedLayout kWorldDisconnectReceived[] = {
    {ConnectionKind::World, kWorldDisconnectWorldVars, Tail::None},
};

// 120 MSG_OBJECT_BUMP
constexpr VarRef kObjectBumpSentVars[] = {
    V(kObjectNumber), V(kCellX), V(kCellZ), V(kObjectSync), V(kObjectSessionTo),
};
// The same five variables as the object click.
constexpr SentLayout kObjectBumpSent[] = {
    {kObjectBumpSentVars, Tail::None, "lv_object_bump"},
};
constexpr VarRef kObjectBumpWorldVars[] = {V(kAvatarName), V(kAvatarSession)};
// kAvatarName and kAvatarSession, as for the click.
constexpr ReceivedLayout kObjectBumpReceived[] = {
    {ConnectionKind::World, kObjectBumpWorldVars, Tail::None},
};

// 127 MSG_CAV_DEFINITION_CHANGE
constexpr VarRef kCavDefinitionChangeReceivedVars[] = {V(kCavCitizen), V(kCavSession)};
// Citizen and session on Universe and World, both rows sharing one list.
constexpr ReceivedLayout kCavDefinitionChangeReceived[] = {
    {ConnectionKind::Universe, kCavDefinitionChangeReceivedVars, Tail::None},
    {ConnectionKind::World, kCavDefinitionChangeReceivedVars, Tail::None},
};

// 128 MSG_CAV
constexpr VarRef kCavSentVars[] = {V(kCavCitizen), V(kCavSession)};
// One sent layout whose label lists two names separated by a comma. The same holds for the change
// and delete layouts below.
constexpr SentLayout kCavSent[] = {
    {kCavSentVars, Tail::None, "lv_cav_request, lv_world_cav_request"},
};
constexpr VarRef kCavReceivedVars[] = {
    V(kCavCitizen), V(kCavSession), V(kCavDefinition), V(kReason),
};
// Citizen, session, definition, then kReason, shared by both kinds.
constexpr ReceivedLayout kCavReceived[] = {
    {ConnectionKind::Universe, kCavReceivedVars, Tail::None},
    {ConnectionKind::World, kCavReceivedVars, Tail::None},
};

// 129 MSG_CAV_CHANGE
constexpr VarRef kCavChangeSentVars[] = {V(kCavCitizen), V(kCavSession), V(kCavDefinition)};
// Citizen, session and the Data definition.
constexpr SentLayout kCavChangeSent[] = {
    {kCavChangeSentVars, Tail::None, "lv_cav_change, lv_world_cav_change"},
};

// 130 MSG_CAV_DELETE
constexpr VarRef kCavDeleteSentVars[] = {V(kCavCitizen), V(kCavSession)};
// Citizen and session alone.
constexpr SentLayout kCavDeleteSent[] = {
    {kCavDeleteSentVars, Tail::None, "lv_cav_delete, lv_world_cav_delete"},
};

// 131 MSG_CAV_RESULT
constexpr VarRef kCavResultReceivedVars[] = {V(kCavCitizen), V(kCavSession), V(kReason)};
// Citizen, session and kReason, on both kinds.
constexpr ReceivedLayout kCavResultReceived[] = {
    {ConnectionKind::Universe, kCavResultReceivedVars, Tail::None},
    {ConnectionKind::World, kCavResultReceivedVars, Tail::None},
};

// 144 MSG_ENTITY_ADD
constexpr VarRef kEntityAddWorldVars[] = {
    V(kEntityType), V(kEntityId), V(kEntityState), V(kEntityFlags), V(kEntityX), V(kEntityY),
    V(kEntityZ), V(kEntityYaw), V(kEntityPitch), V(kEntityRoll), V(kEntityOwnerSession),
    V(kEntityOwnerCitizen), V(kEntityModelNum),
};
// Thirteen values ending with the owner session, the owner citizen and kEntityModelNum.
constexpr ReceivedLayout kEntityAddReceived[] = {
    {ConnectionKind::World, kEntityAddWorldVars, Tail::None},
};

// 145 MSG_ENTITY_DELETE
constexpr VarRef kEntityDeleteWorldVars[] = {V(kEntityType), V(kEntityId)};
// Type and id only.
constexpr ReceivedLayout kEntityDeleteReceived[] = {
    {ConnectionKind::World, kEntityDeleteWorldVars, Tail::None},
};

// 146 MSG_MOVER_SET_POSITION
constexpr VarRef kMoverSetPositionSentVars[] = {
    F(kEntityType, 1), V(kEntityId), V(kEntityX), V(kEntityY), V(kEntityZ), V(kEntityYaw),
    V(kEntityPitch), V(kEntityRoll),
};
// kEntityType is fixed at 1, which its row says the mover operations send, followed by id,
// position and rotation.
constexpr SentLayout kMoverSetPositionSent[] = {
    {kMoverSetPositionSentVars, Tail::None, "lv_mover_set_position"},
};
// The received form adds state, owner session and model. It has no flags or owner citizen, unlike
// MSG_ENTITY_ADD.
constexpr VarRef kMoverSetPositionWorldVars[] = {
    V(kEntityType), V(kEntityId), V(kEntityState), V(kEntityX), V(kEntityY), V(kEntityZ),
    V(kEntityYaw), V(kEntityPitch), V(kEntityRoll), V(kEntityOwnerSession), V(kEntityModelNum),
};
constexpr ReceivedLayout kMoverSetPositionReceived[] = {
    {ConnectionKind::World, kMoverSetPositionWorldVars, Tail::None},
};

// 147 MSG_MOVER_SET_STATE
constexpr VarRef kMoverSetStateSentVars[] = {
    F(kEntityType, 1), V(kEntityId), V(kEntityState), V(kEntityModelNum),
};
// Fixed type 1, id, state and model.
constexpr SentLayout kMoverSetStateSent[] = {
    {kMoverSetStateSentVars, Tail::None, "lv_mover_set_state"},
};

// 148 MSG_MOVER_RIDER_ADD
constexpr VarRef kMoverRiderAddSentVars[] = {
    F(kEntityType, 1), V(kEntityId), V(kAvatarSession), V(kAvatarDistance), V(kAvatarAngle),
    V(kAvatarYDelta), V(kAvatarYawDelta), V(kAvatarPitchDelta),
};
// Fixed type 1, id and avatar session, then distance, angle, Y delta, yaw delta and pitch delta.
constexpr SentLayout kMoverRiderAddSent[] = {
    {kMoverRiderAddSentVars, Tail::None, "lv_mover_rider_add"},
};
// Two entries trade places compared with the sent form: kAvatarYDelta comes before kAvatarAngle.
constexpr VarRef kMoverRiderAddWorldVars[] = {
    V(kEntityType), V(kEntityId), V(kAvatarSession), V(kAvatarDistance), V(kAvatarYDelta),
    V(kAvatarAngle), V(kAvatarYawDelta), V(kAvatarPitchDelta),
};
constexpr ReceivedLayout kMoverRiderAddReceived[] = {
    {ConnectionKind::World, kMoverRiderAddWorldVars, Tail::None},
};

// 149 MSG_MOVER_RIDER_DELETE
constexpr VarRef kMoverRiderDeleteSentVars[] = {F(kEntityType, 1), V(kEntityId), V(kAvatarSession)};
// Fixed type 1, id and the rider's session.
constexpr SentLayout kMoverRiderDeleteSent[] = {
    {kMoverRiderDeleteSentVars, Tail::None, "lv_mover_rider_delete"},
};
constexpr VarRef kMoverRiderDeleteWorldVars[] = {V(kEntityType), V(kEntityId), V(kAvatarSession)};
// The same three as plain references.
constexpr ReceivedLayout kMoverRiderDeleteReceived[] = {
    {ConnectionKind::World, kMoverRiderDeleteWorldVars, Tail::None},
};

// 150 MSG_MOVER_RIDER_CHANGE
constexpr VarRef kMoverRiderChangeSentVars[] = {
    F(kEntityType, 1), V(kEntityId), V(kAvatarSession), V(kAvatarDistance), V(kAvatarAngle),
    V(kAvatarYDelta), V(kAvatarYawDelta), V(kAvatarPitchDelta),
};
// The same order as the rider add layout.
constexpr SentLayout kMoverRiderChangeSent[] = {
    {kMoverRiderChangeSentVars, Tail::None, "lv_mover_rider_change"},
};
// The same swap as the rider add reply: the Y delta before the angle.
constexpr VarRef kMoverRiderChangeWorldVars[] = {
    V(kEntityType), V(kEntityId), V(kAvatarSession), V(kAvatarDistance), V(kAvatarYDelta),
    V(kAvatarAngle), V(kAvatarYawDelta), V(kAvatarPitchDelta),
};
constexpr ReceivedLayout kMoverRiderChangeReceived[] = {
    {ConnectionKind::World, kMoverRiderChangeWorldVars, Tail::None},
};

// 151 MSG_MOVER_LINKS
constexpr VarRef kMoverLinksSentVars[] = {F(kEntityType, 1), V(kEntityId)};
// Fixed type 1 and the id.
constexpr SentLayout kMoverLinksSent[] = {
    {kMoverLinksSentVars, Tail::None, "lv_mover_links"},
};
// Type and id, then the eighteen MSG_CELL_OBJECT variables in their order.
constexpr VarRef kMoverLinksWorldVars[] = {
    V(kEntityType), V(kEntityId), V(kCellX), V(kCellZ), V(kObjectX), V(kObjectZ), V(kObjectId),
    V(kObjectNumber), V(kObjectOwner), V(kObjectBuildTimestamp), V(kObjectY), V(kObjectYaw),
    V(kObjectTilt), V(kObjectRoll), V(kObjectSync), V(kObjectModel), V(kObjectDescription),
    V(kObjectAction), V(kObjectType), V(kObjectData),
};
constexpr ReceivedLayout kMoverLinksReceived[] = {
    {ConnectionKind::World, kMoverLinksWorldVars, Tail::None},
};

// 153 MSG_EVENT_MASK
constexpr VarRef kEventMaskSentVars[] = {V(kEventMask)};
// kEventMask alone. The label names three calls.
constexpr SentLayout kEventMaskSent[] = {
    {kEventMaskSentVars, Tail::None, "lv_event_set, lv_instance_event_set, lv_server_admin"},
};

// 159 MSG_AVATAR_RELOAD
constexpr VarRef kAvatarReloadSentVars[] = {V(kAvatarCitizen), V(kAvatarSession)};
// Citizen and session. The received list is identical.
constexpr SentLayout kAvatarReloadSent[] = {
    {kAvatarReloadSentVars, Tail::None, "lv_avatar_reload"},
};
constexpr VarRef kAvatarReloadWorldVars[] = {V(kAvatarCitizen), V(kAvatarSession)};
constexpr ReceivedLayout kAvatarReloadReceived[] = {
    {ConnectionKind::World, kAvatarReloadWorldVars, Tail::None},
};

// 160 MSG_WORLD_INSTANCE_SET
constexpr VarRef kWorldInstanceSetSentVars[] = {V(kAvatarCitizen), V(kAvatarWorldInstance)};
// Citizen and world instance, the same in both directions.
constexpr SentLayout kWorldInstanceSetSent[] = {
    {kWorldInstanceSetSentVars, Tail::None, "lv_world_instance_set"},
};
constexpr VarRef kWorldInstanceSetWorldVars[] = {V(kAvatarCitizen), V(kAvatarWorldInstance)};
constexpr ReceivedLayout kWorldInstanceSetReceived[] = {
    {ConnectionKind::World, kWorldInstanceSetWorldVars, Tail::None},
};

// 161 MSG_WORLD_INSTANCE_GET
constexpr VarRef kWorldInstanceGetSentVars[] = {V(kAvatarCitizen)};
// The citizen alone. The reply adds the instance and kReason.
constexpr SentLayout kWorldInstanceGetSent[] = {
    {kWorldInstanceGetSentVars, Tail::None, "lv_world_instance_get"},
};
constexpr VarRef kWorldInstanceGetWorldVars[] = {
    V(kAvatarCitizen), V(kAvatarWorldInstance), V(kReason),
};
constexpr ReceivedLayout kWorldInstanceGetReceived[] = {
    {ConnectionKind::World, kWorldInstanceGetWorldVars, Tail::None},
};

// 162 MSG_ADMIN_WORLD_INSTANCE_SET
constexpr VarRef kAdminWorldInstanceSetSentVars[] = {V(kServerInstance)};
// kServerInstance alone. The message row has no received layout.
constexpr SentLayout kAdminWorldInstanceSetSent[] = {
    {kAdminWorldInstanceSetSentVars, Tail::None, "lv_server_world_instance_set"},
};

// 164 MSG_HUD_CREATE
constexpr VarRef kHudCreateSentVars[] = {
    V(kHudElementType), V(kHudElementId), V(kHudElementSession), V(kHudElementOrigin),
    V(kHudElementX), V(kHudElementY), V(kHudElementZ), V(kHudElementFlags), V(kHudElementText),
    V(kHudElementColor), V(kHudElementOpacity), V(kHudElementSizeX), V(kHudElementSizeY),
    V(kHudElementSizeZ), V(kHudElementTextureOffsetX), V(kHudElementTextureOffsetY),
};
// Sixteen element fields. kHudElementOpacity is the only Float variable in kVariables.
constexpr SentLayout kHudCreateSent[] = {
    {kHudCreateSentVars, Tail::None, "lv_hud_create"},
};
// Identical to the sent list, field for field.
constexpr VarRef kHudCreateWorldVars[] = {
    V(kHudElementType), V(kHudElementId), V(kHudElementSession), V(kHudElementOrigin),
    V(kHudElementX), V(kHudElementY), V(kHudElementZ), V(kHudElementFlags), V(kHudElementText),
    V(kHudElementColor), V(kHudElementOpacity), V(kHudElementSizeX), V(kHudElementSizeY),
    V(kHudElementSizeZ), V(kHudElementTextureOffsetX), V(kHudElementTextureOffsetY),
};
constexpr ReceivedLayout kHudCreateReceived[] = {
    {ConnectionKind::World, kHudCreateWorldVars, Tail::None},
};

// 165 MSG_HUD_CLICK
constexpr VarRef kHudClickSentVars[] = {
    V(kHudElementId), V(kHudElementClickX), V(kHudElementClickY), V(kHudElementClickZ),
};
// Id and the three click coordinates. The received form puts kHudElementSession after the id.
constexpr SentLayout kHudClickSent[] = {
    {kHudClickSentVars, Tail::None, "lv_hud_click"},
};
constexpr VarRef kHudClickWorldVars[] = {
    V(kHudElementId), V(kHudElementSession), V(kHudElementClickX), V(kHudElementClickY),
    V(kHudElementClickZ),
};
constexpr ReceivedLayout kHudClickReceived[] = {
    {ConnectionKind::World, kHudClickWorldVars, Tail::None},
};

// 166 MSG_HUD_DESTROY
constexpr VarRef kHudDestroySentVars[] = {V(kHudElementSession), V(kHudElementId)};
// Sent as session then id; received as id then session.
constexpr SentLayout kHudDestroySent[] = {
    {kHudDestroySentVars, Tail::None, "lv_hud_destroy"},
};
constexpr VarRef kHudDestroyWorldVars[] = {V(kHudElementId), V(kHudElementSession)};
constexpr ReceivedLayout kHudDestroyReceived[] = {
    {ConnectionKind::World, kHudDestroyWorldVars, Tail::None},
};

// 167 MSG_HUD_CLEAR
constexpr VarRef kHudClearSentVars[] = {V(kHudElementSession)};
// The session alone, the same in both directions.
constexpr SentLayout kHudClearSent[] = {
    {kHudClearSentVars, Tail::None, "lv_hud_clear"},
};
constexpr VarRef kHudClearWorldVars[] = {V(kHudElementSession)};
constexpr ReceivedLayout kHudClearReceived[] = {
    {ConnectionKind::World, kHudClearWorldVars, Tail::None},
};

// 168 MSG_HUD_RESULT
constexpr VarRef kHudResultWorldVars[] = {V(kHudElementId), V(kHudElementSession), V(kReason)};
// Id, session, then kReason.
constexpr ReceivedLayout kHudResultReceived[] = {
    {ConnectionKind::World, kHudResultWorldVars, Tail::None},
};

// 169 MSG_AVATAR_LOCATION
constexpr VarRef kAvatarLocationSentVars[] = {V(kAvatarCitizen), V(kAvatarSession), V(kAvatarName)};
// Citizen, session and name.
constexpr SentLayout kAvatarLocationSent[] = {
    {kAvatarLocationSentVars, Tail::None, "lv_avatar_location"},
};
// Seventeen values: MSG_AVATAR_ADD's fifteen with kAvatarLock inserted after kAvatarState, and
// kReason at the end.
constexpr VarRef kAvatarLocationWorldVars[] = {
    V(kAvatarName), V(kAvatarSession), V(kX), V(kY), V(kZ), V(kYaw), V(kAvatarPitch),
    V(kAvatarType), V(kAvatarGesture), V(kAvatarZone), V(kAvatarState), V(kAvatarLock),
    V(kAvatarVersion), V(kAvatarCitizen), V(kAvatarPrivilege), V(kPluginString), V(kReason),
};
constexpr ReceivedLayout kAvatarLocationReceived[] = {
    {ConnectionKind::World, kAvatarLocationWorldVars, Tail::None},
};

// 170 MSG_OBJECT_QUERY
constexpr VarRef kObjectQuerySentVars[] = {V(kObjectNumber), V(kObjectX), V(kObjectZ)};
// Number, X and Z.
constexpr SentLayout kObjectQuerySent[] = {
    {kObjectQuerySentVars, Tail::None, "lv_object_query"},
};
// The MSG_CELL_OBJECT list followed by kReason.
constexpr VarRef kObjectQueryWorldVars[] = {
    V(kCellX), V(kCellZ), V(kObjectX), V(kObjectZ), V(kObjectId), V(kObjectNumber), V(kObjectOwner),
    V(kObjectBuildTimestamp), V(kObjectY), V(kObjectYaw), V(kObjectTilt), V(kObjectRoll),
    V(kObjectSync), V(kObjectModel), V(kObjectDescription), V(kObjectAction), V(kObjectType),
    V(kObjectData), V(kReason),
};
constexpr ReceivedLayout kObjectQueryReceived[] = {
    {ConnectionKind::World, kObjectQueryWorldVars, Tail::None},
};

// 171 MSG_XFER_OPEN
constexpr VarRef kXferOpenUniverseVars[] = {
    V(kReason), V(kXferServerAddress), V(kXferServerPort), V(kXferTicket),
};
// kReason, the transfer server address and port, then kXferTicket.
constexpr ReceivedLayout kXferOpenReceived[] = {
    {ConnectionKind::Universe, kXferOpenUniverseVars, Tail::None},
};

// 172 MSG_XFER_LOGIN
constexpr VarRef kXferLoginSentVars[] = {
    V(kXferTicket), V(kSession), V(kLoginOwner), V(kMachineId), F(kBuildNumber, 132),
    F(kLoginConstant3, 3), V(kLoginName),
};
// Ticket, session, owner and machine id, then the fixed build 132 and constant 3, then kLoginName.
// The row of kLoginName says it is enclosed in square brackets in this message.
constexpr SentLayout kXferLoginSent[] = {
    {kXferLoginSentVars, Tail::None, ""},
};
constexpr VarRef kXferLoginTransferVars[] = {V(kReason)};
// Transfer only, kReason alone.
constexpr ReceivedLayout kXferLoginReceived[] = {
    {ConnectionKind::Transfer, kXferLoginTransferVars, Tail::None},
};

// 175 MSG_XFER_WORLD
constexpr VarRef kXferWorldSentVars[] = {V(kXferWorldName)};
constexpr SentLayout kXferWorldSent[] = {
    {kXferWorldSentVars, Tail::None, ""},
};
// The transfer server answers with session, world name and kXferShowCapability.
constexpr VarRef kXferWorldTransferVars[] = {V(kSession), V(kWorldName), V(kXferShowCapability)};
constexpr ReceivedLayout kXferWorldReceived[] = {
    {ConnectionKind::Transfer, kXferWorldTransferVars, Tail::None},
};

// 183 MSG_LASER_BEAM
constexpr VarRef kLaserBeamSentVars[] = {
    V(kLaserBeamSourceType), V(kLaserBeamSourceId), V(kLaserBeamSourceX), V(kLaserBeamSourceY),
    V(kLaserBeamSourceZ), V(kLaserBeamTargetType), V(kLaserBeamTargetId), V(kLaserBeamTargetX),
    V(kLaserBeamTargetY), V(kLaserBeamTargetZ), V(kLaserBeamStyle), V(kLaserBeamColor),
    V(kLaserBeamDefinition),
};
// Thirteen fields: source and target each as type, id, X, Y and Z, then style, color and the
// definition string.
constexpr SentLayout kLaserBeamSent[] = {
    {kLaserBeamSentVars, Tail::None, "lv_laser_beam"},
};
// The same as the sent list.
constexpr VarRef kLaserBeamWorldVars[] = {
    V(kLaserBeamSourceType), V(kLaserBeamSourceId), V(kLaserBeamSourceX), V(kLaserBeamSourceY),
    V(kLaserBeamSourceZ), V(kLaserBeamTargetType), V(kLaserBeamTargetId), V(kLaserBeamTargetX),
    V(kLaserBeamTargetY), V(kLaserBeamTargetZ), V(kLaserBeamStyle), V(kLaserBeamColor),
    V(kLaserBeamDefinition),
};
constexpr ReceivedLayout kLaserBeamReceived[] = {
    {ConnectionKind::World, kLaserBeamWorldVars, Tail::None},
};

// 184 MSG_VOIP_OPEN
constexpr VarRef kVoipOpenUniverseVars[] = {V(kReason), V(kVoipTicket)};
// kReason, then kVoipTicket.
constexpr ReceivedLayout kVoipOpenReceived[] = {
    {ConnectionKind::Universe, kVoipOpenUniverseVars, Tail::None},
};

// 185 MSG_VOIP_LOGIN
constexpr VarRef kVoipLoginSentVars[] = {
    V(kVoipTicket), V(kSession), V(kLoginOwner), V(kMachineId), F(kBuildNumber, 132),
    F(kLoginConstant3, 3), V(kVoipLoginName),
};
// The transfer login's shape, with kVoipTicket and kVoipLoginName in place of kXferTicket and
// kLoginName.
constexpr SentLayout kVoipLoginSent[] = {
    {kVoipLoginSentVars, Tail::None, ""},
};
constexpr VarRef kVoipLoginVoiceVars[] = {V(kReason)};
// Voice only, kReason alone.
constexpr ReceivedLayout kVoipLoginReceived[] = {
    {ConnectionKind::Voice, kVoipLoginVoiceVars, Tail::None},
};

// 189 MSG_OBJECT_ADD_SESSION
constexpr VarRef kObjectAddSessionSentVars[] = {
    V(kObjectNumber), V(kObjectOwner), V(kObjectX), V(kObjectY), V(kObjectZ), V(kObjectYaw),
    V(kObjectTilt), V(kObjectRoll), V(kSession), V(kObjectCallbackReference),
};
// The object add's fields plus kObjectOwner and kSession, then the callback reference and the
// payload tail.
constexpr SentLayout kObjectAddSessionSent[] = {
    {kObjectAddSessionSentVars, Tail::ObjectPayload, "lv_object_add_session"},
};

// 190 MSG_OBJECT_DELETE_SESSION
constexpr VarRef kObjectDeleteSessionSentVars[] = {
    V(kObjectId), V(kSession), V(kObjectNumber), V(kObjectX), V(kObjectZ),
    V(kObjectCallbackReference),
};
// Id and kSession first, then number, X, Z and the callback reference.
constexpr SentLayout kObjectDeleteSessionSent[] = {
    {kObjectDeleteSessionSentVars, Tail::None, "lv_object_delete_session"},
};

// 191 MSG_ADMIN_WORLD_GET
constexpr VarRef kAdminWorldGetSentVars[] = {V(kServerName), V(kServerId)};
// Server name and id.
constexpr SentLayout kAdminWorldGetSent[] = {
    {kAdminWorldGetSentVars, Tail::None, "lv_server_world_get"},
};

// 211 MSG_LISTEN
constexpr VarRef kListenSentVars[] = {V(kChatChannel)};
// kChatChannel alone. The message row has no received layout.
constexpr SentLayout kListenSent[] = {
    {kListenSentVars, Tail::None, "lv_listen"},
};

// 215 MSG_REPLY_215
constexpr VarRef kReply215UniverseVars[] = {V(kCitizenNumber), V(kSession), V(kCitrightTypes)};
// Citizen number, session and kCitrightTypes on Universe.
constexpr ReceivedLayout kReply215Received[] = {
    {ConnectionKind::Universe, kReply215UniverseVars, Tail::None},
};

// FindMessage(type) binary-searches this table, so it must stay in ascending type order. For
// example, looking up 3 stops at the MSG_ADDRESS row (5), finds no match, and returns null. {}
// stands for no layouts. Rows without received layouts carry the empty set 0.
constexpr MessageInfo kMessages[] = {
    {MSG_KEY_OFFER, "MSG_KEY_OFFER", 3, kAll, kKeyOfferSent, kKeyOfferReceived},
    {MSG_KEY_SEED, "MSG_KEY_SEED", 3, kAll, kKeySeedSent, kKeySeedReceived},
    {MSG_ADDRESS, "MSG_ADDRESS", 4, kWorld, kAddressSent, kAddressReceived},
    {MSG_ATTRIBUTES, "MSG_ATTRIBUTES", 0, kUniverse | kWorld, {}, kAttributesReceived},
    {MSG_ATTRIBUTES_CHANGE, "MSG_ATTRIBUTES_CHANGE", 4, 0, kAttributesChangeSent, {}},
    {MSG_ATTRIBUTES_RESET, "MSG_ATTRIBUTES_RESET", 4, kWorld,
     kAttributesResetSent, kAttributesResetReceived},
    {MSG_AVATAR_ADD, "MSG_AVATAR_ADD", 0, kWorld, {}, kAvatarAddReceived},
    {MSG_AVATAR_CHANGE, "MSG_AVATAR_CHANGE", 0, kWorld, {}, kAvatarChangeReceived},
    {MSG_AVATAR_CLICK, "MSG_AVATAR_CLICK", 4, kWorld, kAvatarClickSent, kAvatarClickReceived},
    {MSG_AVATAR_DELETE, "MSG_AVATAR_DELETE", 0, kWorld, {}, kAvatarDeleteReceived},
    {MSG_AVATAR_SET, "MSG_AVATAR_SET", 4, 0, kAvatarSetSent, {}},
    {MSG_BOTGRAM, "MSG_BOTGRAM", 4, kUniverse, kBotgramSent, kBotgramReceived},
    {MSG_BOTGRAM_RESULT, "MSG_BOTGRAM_RESULT", 0, kUniverse, {}, kBotgramResultReceived},
    {MSG_WORLD_CAPABILITIES, "MSG_WORLD_CAPABILITIES", 0, kWorld, {}, kWorldCapabilitiesReceived},
    {MSG_CELL_BEGIN, "MSG_CELL_BEGIN", 0, kWorld, {}, kCellBeginReceived},
    {MSG_CELL_END, "MSG_CELL_END", 0, kWorld, {}, kCellEndReceived},
    {MSG_CELL_NEXT, "MSG_CELL_NEXT", 4, kWorld, kCellNextSent, kCellNextReceived},
    {MSG_CELL_OBJECT, "MSG_CELL_OBJECT", 0, kWorld, {}, kCellObjectReceived},
    {MSG_CITIZEN_ADD, "MSG_CITIZEN_ADD", 4, 0, kCitizenAddSent, {}},
    {MSG_CITIZEN_INFO, "MSG_CITIZEN_INFO", 0, kUniverse, {}, kCitizenInfoReceived},
    {MSG_CITIZEN_BY_NAME, "MSG_CITIZEN_BY_NAME", 4, 0, kCitizenByNameSent, {}},
    {MSG_CITIZEN_BY_NUMBER, "MSG_CITIZEN_BY_NUMBER", 4, 0, kCitizenByNumberSent, {}},
    {MSG_CITIZEN_CHANGE, "MSG_CITIZEN_CHANGE", 4, 0, kCitizenChangeSent, {}},
    {MSG_CITIZEN_DELETE, "MSG_CITIZEN_DELETE", 4, 0, kCitizenDeleteSent, {}},
    {MSG_CITIZEN_NEXT, "MSG_CITIZEN_NEXT", 4, 0, kCitizenNextSent, {}},
    {MSG_CITIZEN_PREVIOUS, "MSG_CITIZEN_PREVIOUS", 4, 0, kCitizenPreviousSent, {}},
    {MSG_CITIZEN_RESULT, "MSG_CITIZEN_RESULT", 0, kUniverse, {}, kCitizenResultReceived},
    {MSG_CONSOLE_MESSAGE, "MSG_CONSOLE_MESSAGE", 4, kWorld,
     kConsoleMessageSent, kConsoleMessageReceived},
    {MSG_REPLY_31, "MSG_REPLY_31", 0, kUniverse, {}, kReply31Received},
    {MSG_CONTACT_STATE, "MSG_CONTACT_STATE", 0, kUniverse, {}, kContactStateReceived},
    {MSG_ENTER, "MSG_ENTER", 4, kWorld, kEnterSent, kEnterReceived},
    {MSG_HELLO, "MSG_HELLO", 1, 0, kHelloSent, {}},
    {MSG_HEARTBEAT, "MSG_HEARTBEAT", 4, kAll, kHeartbeatSent, kHeartbeatReceived},
    {MSG_LICENSE_ADD, "MSG_LICENSE_ADD", 4, 0, kLicenseAddSent, {}},
    {MSG_LICENSE_INFO, "MSG_LICENSE_INFO", 0, kUniverse, {}, kLicenseInfoReceived},
    {MSG_LICENSE_ATTRIBUTES, "MSG_LICENSE_ATTRIBUTES", 4, 0, kLicenseAttributesSent, {}},
    {MSG_LICENSE_CHANGE, "MSG_LICENSE_CHANGE", 4, 0, kLicenseChangeSent, {}},
    {MSG_LICENSE_DELETE, "MSG_LICENSE_DELETE", 4, 0, kLicenseDeleteSent, {}},
    {MSG_LICENSE_NEXT, "MSG_LICENSE_NEXT", 4, 0, kLicenseNextSent, {}},
    {MSG_LICENSE_PREVIOUS, "MSG_LICENSE_PREVIOUS", 4, 0, kLicensePreviousSent, {}},
    {MSG_LICENSE_RESULT, "MSG_LICENSE_RESULT", 0, kUniverse, {}, kLicenseResultReceived},
    {MSG_LOGIN, "MSG_LOGIN", 4, kUniverse, kLoginSent, kLoginReceived},
    {MSG_SAY, "MSG_SAY", 4, kWorld, kSaySent, kSayReceived},
    {MSG_OBJECT_ADD, "MSG_OBJECT_ADD", 4, kWorld, kObjectAddSent, kObjectAddReceived},
    {MSG_OBJECT_CHANGE, "MSG_OBJECT_CHANGE", 4, 0, kObjectChangeSent, {}},
    {MSG_OBJECT_CLICK, "MSG_OBJECT_CLICK", 4, kWorld, kObjectClickSent, kObjectClickReceived},
    {MSG_OBJECT_DELETE, "MSG_OBJECT_DELETE", 4, kWorld, kObjectDeleteSent, kObjectDeleteReceived},
    {MSG_DELETE_ALL_OBJECTS, "MSG_DELETE_ALL_OBJECTS", 4, kWorld,
     kDeleteAllObjectsSent, kDeleteAllObjectsReceived},
    {MSG_OBJECT_LOAD, "MSG_OBJECT_LOAD", 4, 0, kObjectLoadSent, {}},
    {MSG_OBJECT_RESULT, "MSG_OBJECT_RESULT", 0, kWorld, {}, kObjectResultReceived},
    {MSG_OBJECT_SELECT, "MSG_OBJECT_SELECT", 4, kWorld, kObjectSelectSent, kObjectSelectReceived},
    {MSG_QUERY, "MSG_QUERY", 4, 0, kQuerySent, {}},
    {MSG_QUERY_5X5, "MSG_QUERY_5X5", 4, 0, kQuery5x5Sent, {}},
    {MSG_QUERY_PARTIAL, "MSG_QUERY_PARTIAL", 0, kWorld, {}, kQueryPartialReceived},
    {MSG_QUERY_COMPLETE, "MSG_QUERY_COMPLETE", 0, kWorld, {}, kQueryCompleteReceived},
    {MSG_RELOAD_REGISTRY, "MSG_RELOAD_REGISTRY", 4, kWorld,
     kReloadRegistrySent, kReloadRegistryReceived},
    {MSG_ADMIN_LOGIN, "MSG_ADMIN_LOGIN", 4, kWorld, kAdminLoginSent, kAdminLoginReceived},
    {MSG_ADMIN_WORLD_ADD, "MSG_ADMIN_WORLD_ADD", 4, 0, kAdminWorldAddSent, {}},
    {MSG_ADMIN_WORLD_CHANGE, "MSG_ADMIN_WORLD_CHANGE", 4, 0, kAdminWorldChangeSent, {}},
    {MSG_ADMIN_WORLD_DELETE, "MSG_ADMIN_WORLD_DELETE", 4, kWorld,
     kAdminWorldDeleteSent, kAdminWorldDeleteReceived},
    {MSG_ADMIN_WORLD_LIST, "MSG_ADMIN_WORLD_LIST", 4, kWorld,
     kAdminWorldListSent, kAdminWorldListReceived},
    {MSG_ADMIN_WORLD_LIST_END, "MSG_ADMIN_WORLD_LIST_END", 0, kWorld,
     {}, kAdminWorldListEndReceived},
    {MSG_ADMIN_WORLD_RESULT, "MSG_ADMIN_WORLD_RESULT", 0, kWorld, {}, kAdminWorldResultReceived},
    {MSG_ADMIN_WORLD_SET, "MSG_ADMIN_WORLD_SET", 4, 0, kAdminWorldSetSent, {}},
    {MSG_ADMIN_WORLD_START, "MSG_ADMIN_WORLD_START", 4, 0, kAdminWorldStartSent, {}},
    {MSG_ADMIN_WORLD_STOP, "MSG_ADMIN_WORLD_STOP", 4, 0, kAdminWorldStopSent, {}},
    {MSG_STATE_CHANGE, "MSG_STATE_CHANGE", 4, 0, kStateChangeSent, {}},
    {MSG_TELEGRAM, "MSG_TELEGRAM", 0, kUniverse, {}, kTelegramReceived},
    {MSG_PROBE_REPLY, "MSG_PROBE_REPLY", 4, 0, kProbeReplySent, {}},
    {MSG_PROBE, "MSG_PROBE", 0, kUniverse, {}, kProbeReceived},
    {MSG_REPLY_78, "MSG_REPLY_78", 0, kUniverse, {}, kReply78Received},
    {MSG_TELEPORT, "MSG_TELEPORT", 4, kWorld, kTeleportSent, kTeleportReceived},
    {MSG_TERRAIN_BEGIN, "MSG_TERRAIN_BEGIN", 0, kWorld, {}, kTerrainBeginReceived},
    {MSG_TERRAIN_CHANGED, "MSG_TERRAIN_CHANGED", 0, kWorld, {}, kTerrainChangedReceived},
    {MSG_TERRAIN_DATA, "MSG_TERRAIN_DATA", 0, kWorld, {}, kTerrainDataReceived},
    {MSG_TERRAIN_DELETE_ALL, "MSG_TERRAIN_DELETE_ALL", 4, kWorld,
     kTerrainDeleteAllSent, kTerrainDeleteAllReceived},
    {MSG_TERRAIN_END, "MSG_TERRAIN_END", 0, kWorld, {}, kTerrainEndReceived},
    {MSG_TERRAIN_LOAD_NODE, "MSG_TERRAIN_LOAD_NODE", 4, kWorld,
     kTerrainLoadNodeSent, kTerrainLoadNodeReceived},
    {MSG_TERRAIN_NEXT, "MSG_TERRAIN_NEXT", 4, kWorld, kTerrainNextSent, kTerrainNextReceived},
    {MSG_TERRAIN_QUERY, "MSG_TERRAIN_QUERY", 4, 0, kTerrainQuerySent, {}},
    {MSG_TERRAIN_SET, "MSG_TERRAIN_SET", 4, kWorld, kTerrainSetSent, kTerrainSetReceived},
    {MSG_TOOLBAR_CLICK, "MSG_TOOLBAR_CLICK", 4, kWorld, kToolbarClickSent, kToolbarClickReceived},
    {MSG_URL, "MSG_URL", 4, kWorld, kUrlSent, kUrlReceived},
    {MSG_URL_CLICK, "MSG_URL_CLICK", 4, kWorld, kUrlClickSent, kUrlClickReceived},
    {MSG_USER_LIST, "MSG_USER_LIST", 4, kUniverse, kUserListSent, kUserListReceived},
    {MSG_USER_LIST_END, "MSG_USER_LIST_END", 0, kUniverse, {}, kUserListEndReceived},
    {MSG_VOIP_DATA, "MSG_VOIP_DATA", 0, kWorld | kVoice, {}, kVoipDataReceived},
    {MSG_WHISPER, "MSG_WHISPER", 4, 0, kWhisperSent, {}},
    {MSG_WORLD_LIST, "MSG_WORLD_LIST", 4, kUniverse, kWorldListSent, kWorldListReceived},
    {MSG_WORLD_LIST_END, "MSG_WORLD_LIST_END", 0, kUniverse, {}, kWorldListEndReceived},
    {MSG_WORLD_LOOKUP, "MSG_WORLD_LOOKUP", 4, kUniverse, kWorldLookupSent, kWorldLookupReceived},
    {MSG_GREETING, "MSG_GREETING", 0, kAll, {}, kGreetingReceived},
    {MSG_JOIN, "MSG_JOIN", 4, kUniverse, kJoinSent, kJoinReceived},
    {MSG_JOIN_REPLY, "MSG_JOIN_REPLY", 4, kUniverse, kJoinReplySent, kJoinReplyReceived},
    {MSG_SEND_FILE, "MSG_SEND_FILE", 0, kUniverse, {}, kSendFileReceived},
    {MSG_REPLY_106, "MSG_REPLY_106", 0, kUniverse, {}, kReply106Received},
    {MSG_NOISE, "MSG_NOISE", 4, kWorld, kNoiseSent, kNoiseReceived},
    {MSG_WORLD_ATTRIBUTES_SEND, "MSG_WORLD_ATTRIBUTES_SEND", 4, 0, kWorldAttributesSendSent, {}},
    {MSG_CAMERA_SET, "MSG_CAMERA_SET", 4, kWorld, kCameraSetSent, kCameraSetReceived},
    {MSG_BOTMENU, "MSG_BOTMENU", 4, kWorld, kBotmenuSent, kBotmenuReceived},
    {MSG_BOTMENU_RESULT, "MSG_BOTMENU_RESULT", 0, kWorld, {}, kBotmenuResultReceived},
    {MSG_EJECTION, "MSG_EJECTION", 4, kUniverse | kWorld, kEjectionSent, kEjectionReceived},
    {MSG_EJECTION_ADD, "MSG_EJECTION_ADD", 4, 0, kEjectionAddSent, {}},
    {MSG_EJECTION_DELETE, "MSG_EJECTION_DELETE", 4, 0, kEjectionDeleteSent, {}},
    {MSG_EJECTION_LOOKUP, "MSG_EJECTION_LOOKUP", 4, 0, kEjectionLookupSent, {}},
    {MSG_EJECTION_NEXT, "MSG_EJECTION_NEXT", 4, 0, kEjectionNextSent, {}},
    {MSG_EJECTION_PREVIOUS, "MSG_EJECTION_PREVIOUS", 4, 0, kEjectionPreviousSent, {}},
    {MSG_EJECTION_RESULT, "MSG_EJECTION_RESULT", 0, kUniverse | kWorld,
     {}, kEjectionResultReceived},
    {MSG_WORLD_DISCONNECT, "MSG_WORLD_DISCONNECT", 0, kWorld, {}, kWorldDisconnectReceived},
    {MSG_OBJECT_BUMP, "MSG_OBJECT_BUMP", 4, kWorld, kObjectBumpSent, kObjectBumpReceived},
    {MSG_CAV_DEFINITION_CHANGE, "MSG_CAV_DEFINITION_CHANGE", 0, kUniverse | kWorld,
     {}, kCavDefinitionChangeReceived},
    {MSG_CAV, "MSG_CAV", 4, kUniverse | kWorld, kCavSent, kCavReceived},
    {MSG_CAV_CHANGE, "MSG_CAV_CHANGE", 4, 0, kCavChangeSent, {}},
    {MSG_CAV_DELETE, "MSG_CAV_DELETE", 4, 0, kCavDeleteSent, {}},
    {MSG_CAV_RESULT, "MSG_CAV_RESULT", 0, kUniverse | kWorld, {}, kCavResultReceived},
    {MSG_ENTITY_ADD, "MSG_ENTITY_ADD", 0, kWorld, {}, kEntityAddReceived},
    {MSG_ENTITY_DELETE, "MSG_ENTITY_DELETE", 0, kWorld, {}, kEntityDeleteReceived},
    {MSG_MOVER_SET_POSITION, "MSG_MOVER_SET_POSITION", 4, kWorld,
     kMoverSetPositionSent, kMoverSetPositionReceived},
    {MSG_MOVER_SET_STATE, "MSG_MOVER_SET_STATE", 4, 0, kMoverSetStateSent, {}},
    {MSG_MOVER_RIDER_ADD, "MSG_MOVER_RIDER_ADD", 4, kWorld,
     kMoverRiderAddSent, kMoverRiderAddReceived},
    {MSG_MOVER_RIDER_DELETE, "MSG_MOVER_RIDER_DELETE", 4, kWorld,
     kMoverRiderDeleteSent, kMoverRiderDeleteReceived},
    {MSG_MOVER_RIDER_CHANGE, "MSG_MOVER_RIDER_CHANGE", 4, kWorld,
     kMoverRiderChangeSent, kMoverRiderChangeReceived},
    {MSG_MOVER_LINKS, "MSG_MOVER_LINKS", 4, kWorld, kMoverLinksSent, kMoverLinksReceived},
    {MSG_EVENT_MASK, "MSG_EVENT_MASK", 4, 0, kEventMaskSent, {}},
    {MSG_AVATAR_RELOAD, "MSG_AVATAR_RELOAD", 4, kWorld, kAvatarReloadSent, kAvatarReloadReceived},
    {MSG_WORLD_INSTANCE_SET, "MSG_WORLD_INSTANCE_SET", 4, kWorld,
     kWorldInstanceSetSent, kWorldInstanceSetReceived},
    {MSG_WORLD_INSTANCE_GET, "MSG_WORLD_INSTANCE_GET", 4, kWorld,
     kWorldInstanceGetSent, kWorldInstanceGetReceived},
    {MSG_ADMIN_WORLD_INSTANCE_SET, "MSG_ADMIN_WORLD_INSTANCE_SET", 4, 0,
     kAdminWorldInstanceSetSent, {}},
    {MSG_HUD_CREATE, "MSG_HUD_CREATE", 4, kWorld, kHudCreateSent, kHudCreateReceived},
    {MSG_HUD_CLICK, "MSG_HUD_CLICK", 4, kWorld, kHudClickSent, kHudClickReceived},
    {MSG_HUD_DESTROY, "MSG_HUD_DESTROY", 4, kWorld, kHudDestroySent, kHudDestroyReceived},
    {MSG_HUD_CLEAR, "MSG_HUD_CLEAR", 4, kWorld, kHudClearSent, kHudClearReceived},
    {MSG_HUD_RESULT, "MSG_HUD_RESULT", 0, kWorld, {}, kHudResultReceived},
    {MSG_AVATAR_LOCATION, "MSG_AVATAR_LOCATION", 4, kWorld,
     kAvatarLocationSent, kAvatarLocationReceived},
    {MSG_OBJECT_QUERY, "MSG_OBJECT_QUERY", 4, kWorld, kObjectQuerySent, kObjectQueryReceived},
    {MSG_XFER_OPEN, "MSG_XFER_OPEN", 0, kUniverse, {}, kXferOpenReceived},
    {MSG_XFER_LOGIN, "MSG_XFER_LOGIN", 4, kTransfer, kXferLoginSent, kXferLoginReceived},
    {MSG_XFER_WORLD, "MSG_XFER_WORLD", 4, kTransfer, kXferWorldSent, kXferWorldReceived},
    {MSG_LASER_BEAM, "MSG_LASER_BEAM", 4, kWorld, kLaserBeamSent, kLaserBeamReceived},
    {MSG_VOIP_OPEN, "MSG_VOIP_OPEN", 0, kUniverse, {}, kVoipOpenReceived},
    {MSG_VOIP_LOGIN, "MSG_VOIP_LOGIN", 4, kVoice, kVoipLoginSent, kVoipLoginReceived},
    {MSG_OBJECT_ADD_SESSION, "MSG_OBJECT_ADD_SESSION", 4, 0, kObjectAddSessionSent, {}},
    {MSG_OBJECT_DELETE_SESSION, "MSG_OBJECT_DELETE_SESSION", 4, 0, kObjectDeleteSessionSent, {}},
    {MSG_ADMIN_WORLD_GET, "MSG_ADMIN_WORLD_GET", 4, 0, kAdminWorldGetSent, {}},
    {MSG_LISTEN, "MSG_LISTEN", 4, 0, kListenSent, {}},
    {MSG_REPLY_215, "MSG_REPLY_215", 0, kUniverse, {}, kReply215Received},
};

// Sorted by index for FindByIndex. Indices 19 to 21 are absent, so looking up 20 returns null.
// Only index 25 has the first flag set, and no row has the second flag set.
constexpr IndexedAttribute kUniverseAttributes[] = {
    {0, LV_UNIVERSE_ALLOW_TOURISTS, "LV_UNIVERSE_ALLOW_TOURISTS", false, false},
    {1, LV_UNIVERSE_ANNUAL_CHARGE, "LV_UNIVERSE_ANNUAL_CHARGE", false, false},
    {2, LV_UNIVERSE_BROWSER_BETA, "LV_UNIVERSE_BROWSER_BETA", false, false},
    {3, LV_UNIVERSE_BROWSER_MINIMUM, "LV_UNIVERSE_BROWSER_MINIMUM", false, false},
    {4, LV_UNIVERSE_BROWSER_RELEASE, "LV_UNIVERSE_BROWSER_RELEASE", false, false},
    {5, LV_UNIVERSE_BUILD_NUMBER, "LV_UNIVERSE_BUILD_NUMBER", false, false},
    {6, LV_UNIVERSE_CITIZEN_CHANGES_ALLOWED, "LV_UNIVERSE_CITIZEN_CHANGES_ALLOWED", false, false},
    {7, LV_UNIVERSE_MONTHLY_CHARGE, "LV_UNIVERSE_MONTHLY_CHARGE", false, false},
    {8, LV_UNIVERSE_REGISTER_METHOD, "LV_UNIVERSE_REGISTER_METHOD", false, false},
    {9, LV_UNIVERSE_REGISTRATION_REQUIRED, "LV_UNIVERSE_REGISTRATION_REQUIRED", false, false},
    {10, LV_UNIVERSE_SEARCH_URL, "LV_UNIVERSE_SEARCH_URL", false, false},
    {11, LV_UNIVERSE_TIME, "LV_UNIVERSE_TIME", false, false},
    {12, LV_UNIVERSE_WELCOME_MESSAGE, "LV_UNIVERSE_WELCOME_MESSAGE", false, false},
    {13, LV_UNIVERSE_WORLD_BETA, "LV_UNIVERSE_WORLD_BETA", false, false},
    {14, LV_UNIVERSE_WORLD_MINIMUM, "LV_UNIVERSE_WORLD_MINIMUM", false, false},
    {15, LV_UNIVERSE_WORLD_RELEASE, "LV_UNIVERSE_WORLD_RELEASE", false, false},
    {16, LV_UNIVERSE_WORLD_START, "LV_UNIVERSE_WORLD_START", false, false},
    {17, LV_UNIVERSE_USER_LIST_ENABLED, "LV_UNIVERSE_USER_LIST_ENABLED", false, false},
    {18, LV_UNIVERSE_NOTEPAD_URL, "LV_UNIVERSE_NOTEPAD_URL", false, false},
    {22, LV_UNIVERSE_CAV_PATH, "LV_UNIVERSE_CAV_PATH", false, false},
    {23, LV_UNIVERSE_CAV_PATH2, "LV_UNIVERSE_CAV_PATH2", false, false},
    {24, LV_UNIVERSE_OBJECT_REFRESH, "LV_UNIVERSE_OBJECT_REFRESH", false, false},
    {25, LV_UNIVERSE_OBJECT_PASSWORD, "LV_UNIVERSE_OBJECT_PASSWORD", true, false},
    {26, LV_UNIVERSE_ALLOW_TOURISTS_CAV, "LV_UNIVERSE_ALLOW_TOURISTS_CAV", false, false},
    {27, LV_UNIVERSE_ALLOW_BOTS_CAV, "LV_UNIVERSE_ALLOW_BOTS_CAV", false, false},
    {28, LV_UNIVERSE_PER_CITIZEN_CAV, "LV_UNIVERSE_PER_CITIZEN_CAV", false, false},
    {29, LV_UNIVERSE_NAME, "LV_UNIVERSE_NAME", false, false},
    {30, LV_UNIVERSE_EXPIRATION_DATE, "LV_UNIVERSE_EXPIRATION_DATE", false, false},
    {31, LV_UNIVERSE_IMMIGRATION, "LV_UNIVERSE_IMMIGRATION", false, false},
    {32, LV_UNIVERSE_BUY_CREDITS_URL, "LV_UNIVERSE_BUY_CREDITS_URL", false, false},
    {33, LV_UNIVERSE_IMMIGRATE_URL, "LV_UNIVERSE_IMMIGRATE_URL", false, false},
};

// Indices run from 0 to 211 in order. Only 74 and 153 set the first flag. The second flag is false
// on the right rows, build number, creation timestamp, expiration, max users, object count, size,
// terrain timestamp, the cost rows and both passwords, and true on the others.
constexpr IndexedAttribute kWorldAttributes[] = {
    {0, LV_WORLD_ALLOW_3_AXIS_ROTATION, "LV_WORLD_ALLOW_3_AXIS_ROTATION", false, true},
    {1, LV_WORLD_ALLOW_AVATAR_COLLISION, "LV_WORLD_ALLOW_AVATAR_COLLISION", false, true},
    {2, LV_WORLD_ALLOW_CITIZEN_WHISPER, "LV_WORLD_ALLOW_CITIZEN_WHISPER", false, true},
    {3, LV_WORLD_ALLOW_FLYING, "LV_WORLD_ALLOW_FLYING", false, true},
    {4, LV_WORLD_ALLOW_OBJECT_SELECT, "LV_WORLD_ALLOW_OBJECT_SELECT", false, true},
    {5, LV_WORLD_ALLOW_PASSTHRU, "LV_WORLD_ALLOW_PASSTHRU", false, true},
    {6, LV_WORLD_ALLOW_TELEPORT, "LV_WORLD_ALLOW_TELEPORT", false, true},
    {7, LV_WORLD_ALLOW_TOURIST_BUILD, "LV_WORLD_ALLOW_TOURIST_BUILD", false, true},
    {8, LV_WORLD_ALLOW_TOURIST_WHISPER, "LV_WORLD_ALLOW_TOURIST_WHISPER", false, true},
    {9, LV_WORLD_ALWAYS_SHOW_NAMES, "LV_WORLD_ALWAYS_SHOW_NAMES", false, true},
    {10, LV_WORLD_AMBIENT_LIGHT_BLUE, "LV_WORLD_AMBIENT_LIGHT_BLUE", false, true},
    {11, LV_WORLD_AMBIENT_LIGHT_GREEN, "LV_WORLD_AMBIENT_LIGHT_GREEN", false, true},
    {12, LV_WORLD_AMBIENT_LIGHT_RED, "LV_WORLD_AMBIENT_LIGHT_RED", false, true},
    {13, LV_WORLD_AVATAR_REFRESH_RATE, "LV_WORLD_AVATAR_REFRESH_RATE", false, true},
    {14, LV_WORLD_BACKDROP, "LV_WORLD_BACKDROP", false, true},
    {15, LV_WORLD_BOTS_RIGHT, "LV_WORLD_BOTS_RIGHT", false, false},
    {16, LV_WORLD_BUILD_NUMBER, "LV_WORLD_BUILD_NUMBER", false, false},
    {17, LV_WORLD_BUILD_RIGHT, "LV_WORLD_BUILD_RIGHT", false, false},
    {18, LV_WORLD_BUOYANCY, "LV_WORLD_BUOYANCY", false, true},
    {19, LV_WORLD_CELL_LIMIT, "LV_WORLD_CELL_LIMIT", false, true},
    {20, LV_WORLD_CLOUDS_LAYER1_MASK, "LV_WORLD_CLOUDS_LAYER1_MASK", false, true},
    {21, LV_WORLD_CLOUDS_LAYER1_OPACITY, "LV_WORLD_CLOUDS_LAYER1_OPACITY", false, true},
    {22, LV_WORLD_CLOUDS_LAYER1_SPEED_X, "LV_WORLD_CLOUDS_LAYER1_SPEED_X", false, true},
    {23, LV_WORLD_CLOUDS_LAYER1_SPEED_Z, "LV_WORLD_CLOUDS_LAYER1_SPEED_Z", false, true},
    {24, LV_WORLD_CLOUDS_LAYER1_TEXTURE, "LV_WORLD_CLOUDS_LAYER1_TEXTURE", false, true},
    {25, LV_WORLD_CLOUDS_LAYER1_TILE, "LV_WORLD_CLOUDS_LAYER1_TILE", false, true},
    {26, LV_WORLD_CLOUDS_LAYER2_MASK, "LV_WORLD_CLOUDS_LAYER2_MASK", false, true},
    {27, LV_WORLD_CLOUDS_LAYER2_OPACITY, "LV_WORLD_CLOUDS_LAYER2_OPACITY", false, true},
    {28, LV_WORLD_CLOUDS_LAYER2_SPEED_X, "LV_WORLD_CLOUDS_LAYER2_SPEED_X", false, true},
    {29, LV_WORLD_CLOUDS_LAYER2_SPEED_Z, "LV_WORLD_CLOUDS_LAYER2_SPEED_Z", false, true},
    {30, LV_WORLD_CLOUDS_LAYER2_TEXTURE, "LV_WORLD_CLOUDS_LAYER2_TEXTURE", false, true},
    {31, LV_WORLD_CLOUDS_LAYER2_TILE, "LV_WORLD_CLOUDS_LAYER2_TILE", false, true},
    {32, LV_WORLD_CLOUDS_LAYER3_MASK, "LV_WORLD_CLOUDS_LAYER3_MASK", false, true},
    {33, LV_WORLD_CLOUDS_LAYER3_OPACITY, "LV_WORLD_CLOUDS_LAYER3_OPACITY", false, true},
    {34, LV_WORLD_CLOUDS_LAYER3_SPEED_X, "LV_WORLD_CLOUDS_LAYER3_SPEED_X", false, true},
    {35, LV_WORLD_CLOUDS_LAYER3_SPEED_Z, "LV_WORLD_CLOUDS_LAYER3_SPEED_Z", false, true},
    {36, LV_WORLD_CLOUDS_LAYER3_TEXTURE, "LV_WORLD_CLOUDS_LAYER3_TEXTURE", false, true},
    {37, LV_WORLD_CLOUDS_LAYER3_TILE, "LV_WORLD_CLOUDS_LAYER3_TILE", false, true},
    {38, LV_WORLD_CREATION_TIMESTAMP, "LV_WORLD_CREATION_TIMESTAMP", false, false},
    {39, LV_WORLD_DISABLE_AVATAR_LIST, "LV_WORLD_DISABLE_AVATAR_LIST", false, true},
    {40, LV_WORLD_DISABLE_CHAT, "LV_WORLD_DISABLE_CHAT", false, true},
    {41, LV_WORLD_DISABLE_CREATE_URL, "LV_WORLD_DISABLE_CREATE_URL", false, true},
    {42, LV_WORLD_EJECT_RIGHT, "LV_WORLD_EJECT_RIGHT", false, false},
    {43, LV_WORLD_EMINENT_DOMAIN_RIGHT, "LV_WORLD_EMINENT_DOMAIN_RIGHT", false, false},
    {44, LV_WORLD_ENABLE_REFERER, "LV_WORLD_ENABLE_REFERER", false, true},
    {45, LV_WORLD_ENABLE_TERRAIN, "LV_WORLD_ENABLE_TERRAIN", false, true},
    {46, LV_WORLD_ENTER_RIGHT, "LV_WORLD_ENTER_RIGHT", false, false},
    {47, LV_WORLD_ENTRY_POINT, "LV_WORLD_ENTRY_POINT", false, true},
    {48, LV_WORLD_EXPIRATION, "LV_WORLD_EXPIRATION", false, false},
    {49, LV_WORLD_FOG_BLUE, "LV_WORLD_FOG_BLUE", false, true},
    {50, LV_WORLD_FOG_ENABLED, "LV_WORLD_FOG_ENABLED", false, true},
    {51, LV_WORLD_FOG_GREEN, "LV_WORLD_FOG_GREEN", false, true},
    {52, LV_WORLD_FOG_MAXIMUM, "LV_WORLD_FOG_MAXIMUM", false, true},
    {53, LV_WORLD_FOG_MINUMUM, "LV_WORLD_FOG_MINUMUM", false, true},
    {54, LV_WORLD_FOG_RED, "LV_WORLD_FOG_RED", false, true},
    {55, LV_WORLD_GRAVITY, "LV_WORLD_GRAVITY", false, true},
    {56, LV_WORLD_GROUND, "LV_WORLD_GROUND", false, true},
    {57, LV_WORLD_HOME_PAGE, "LV_WORLD_HOME_PAGE", false, true},
    {58, LV_WORLD_KEYWORDS, "LV_WORLD_KEYWORDS", false, true},
    {59, LV_WORLD_LIGHT_BLUE, "LV_WORLD_LIGHT_BLUE", false, true},
    {60, LV_WORLD_LIGHT_DRAW_BRIGHT, "LV_WORLD_LIGHT_DRAW_BRIGHT", false, true},
    {61, LV_WORLD_LIGHT_DRAW_FRONT, "LV_WORLD_LIGHT_DRAW_FRONT", false, true},
    {62, LV_WORLD_LIGHT_DRAW_SIZE, "LV_WORLD_LIGHT_DRAW_SIZE", false, true},
    {63, LV_WORLD_LIGHT_GREEN, "LV_WORLD_LIGHT_GREEN", false, true},
    {64, LV_WORLD_LIGHT_MASK, "LV_WORLD_LIGHT_MASK", false, true},
    {65, LV_WORLD_LIGHT_RED, "LV_WORLD_LIGHT_RED", false, true},
    {66, LV_WORLD_LIGHT_TEXTURE, "LV_WORLD_LIGHT_TEXTURE", false, true},
    {67, LV_WORLD_LIGHT_X, "LV_WORLD_LIGHT_X", false, true},
    {68, LV_WORLD_LIGHT_Y, "LV_WORLD_LIGHT_Y", false, true},
    {69, LV_WORLD_LIGHT_Z, "LV_WORLD_LIGHT_Z", false, true},
    {70, LV_WORLD_MAX_LIGHT_RADIUS, "LV_WORLD_MAX_LIGHT_RADIUS", false, true},
    {71, LV_WORLD_MAX_USERS, "LV_WORLD_MAX_USERS", false, false},
    {72, LV_WORLD_MINIMUM_VISIBILITY, "LV_WORLD_MINIMUM_VISIBILITY", false, true},
    {73, LV_WORLD_OBJECT_COUNT, "LV_WORLD_OBJECT_COUNT", false, false},
    {74, LV_WORLD_OBJECT_PASSWORD, "LV_WORLD_OBJECT_PASSWORD", true, false},
    {75, LV_WORLD_MAXIMUM_VISIBILITY, "LV_WORLD_MAXIMUM_VISIBILITY", false, true},
    {76, LV_WORLD_OBJECT_PATH, "LV_WORLD_OBJECT_PATH", false, true},
    {77, LV_WORLD_OBJECT_REFRESH, "LV_WORLD_OBJECT_REFRESH", false, true},
    {78, LV_WORLD_PUBLIC_SPEAKER_RIGHT, "LV_WORLD_PUBLIC_SPEAKER_RIGHT", false, false},
    {79, LV_WORLD_RATING, "LV_WORLD_RATING", false, true},
    {80, LV_WORLD_REPEATING_GROUND, "LV_WORLD_REPEATING_GROUND", false, true},
    {81, LV_WORLD_RESTRICTED_RADIUS, "LV_WORLD_RESTRICTED_RADIUS", false, true},
    {82, LV_WORLD_SIZE, "LV_WORLD_SIZE", false, false},
    {83, LV_WORLD_SKYBOX, "LV_WORLD_SKYBOX", false, true},
    {84, LV_WORLD_SKY_BOTTOM_BLUE, "LV_WORLD_SKY_BOTTOM_BLUE", false, true},
    {85, LV_WORLD_SKY_BOTTOM_GREEN, "LV_WORLD_SKY_BOTTOM_GREEN", false, true},
    {86, LV_WORLD_SKY_BOTTOM_RED, "LV_WORLD_SKY_BOTTOM_RED", false, true},
    {87, LV_WORLD_SKY_EAST_BLUE, "LV_WORLD_SKY_EAST_BLUE", false, true},
    {88, LV_WORLD_SKY_EAST_GREEN, "LV_WORLD_SKY_EAST_GREEN", false, true},
    {89, LV_WORLD_SKY_EAST_RED, "LV_WORLD_SKY_EAST_RED", false, true},
    {90, LV_WORLD_SKY_NORTH_BLUE, "LV_WORLD_SKY_NORTH_BLUE", false, true},
    {91, LV_WORLD_SKY_NORTH_GREEN, "LV_WORLD_SKY_NORTH_GREEN", false, true},
    {92, LV_WORLD_SKY_NORTH_RED, "LV_WORLD_SKY_NORTH_RED", false, true},
    {93, LV_WORLD_SKY_SOUTH_BLUE, "LV_WORLD_SKY_SOUTH_BLUE", false, true},
    {94, LV_WORLD_SKY_SOUTH_GREEN, "LV_WORLD_SKY_SOUTH_GREEN", false, true},
    {95, LV_WORLD_SKY_SOUTH_RED, "LV_WORLD_SKY_SOUTH_RED", false, true},
    {96, LV_WORLD_SKY_TOP_BLUE, "LV_WORLD_SKY_TOP_BLUE", false, true},
    {97, LV_WORLD_SKY_TOP_GREEN, "LV_WORLD_SKY_TOP_GREEN", false, true},
    {98, LV_WORLD_SKY_TOP_RED, "LV_WORLD_SKY_TOP_RED", false, true},
    {99, LV_WORLD_SKY_WEST_BLUE, "LV_WORLD_SKY_WEST_BLUE", false, true},
    {100, LV_WORLD_SKY_WEST_GREEN, "LV_WORLD_SKY_WEST_GREEN", false, true},
    {101, LV_WORLD_SKY_WEST_RED, "LV_WORLD_SKY_WEST_RED", false, true},
    {102, LV_WORLD_SOUND_AMBIENT, "LV_WORLD_SOUND_AMBIENT", false, true},
    {103, LV_WORLD_SOUND_FOOTSTEP, "LV_WORLD_SOUND_FOOTSTEP", false, true},
    {104, LV_WORLD_SOUND_WATER_ENTER, "LV_WORLD_SOUND_WATER_ENTER", false, true},
    {105, LV_WORLD_SPEAK_RIGHT, "LV_WORLD_SPEAK_RIGHT", false, false},
    {106, LV_WORLD_SPECIAL_COMMANDS_RIGHT, "LV_WORLD_SPECIAL_COMMANDS_RIGHT", false, false},
    {107, LV_WORLD_SPECIAL_OBJECTS_RIGHT, "LV_WORLD_SPECIAL_OBJECTS_RIGHT", false, false},
    {108, LV_WORLD_TERRAIN_AMBIENT, "LV_WORLD_TERRAIN_AMBIENT", false, true},
    {109, LV_WORLD_TERRAIN_DIFFUSE, "LV_WORLD_TERRAIN_DIFFUSE", false, true},
    {110, LV_WORLD_TERRAIN_OFFSET, "LV_WORLD_TERRAIN_OFFSET", false, true},
    {111, LV_WORLD_TERRAIN_TIMESTAMP, "LV_WORLD_TERRAIN_TIMESTAMP", false, false},
    {112, LV_WORLD_TITLE, "LV_WORLD_TITLE", false, true},
    {113, LV_WORLD_VOIP_RIGHT, "LV_WORLD_VOIP_RIGHT", false, false},
    {114, LV_WORLD_WATER_BLUE, "LV_WORLD_WATER_BLUE", false, true},
    {115, LV_WORLD_WATER_BOTTOM_MASK, "LV_WORLD_WATER_BOTTOM_MASK", false, true},
    {116, LV_WORLD_WATER_BOTTOM_TEXTURE, "LV_WORLD_WATER_BOTTOM_TEXTURE", false, true},
    {117, LV_WORLD_WATER_ENABLED, "LV_WORLD_WATER_ENABLED", false, true},
    {118, LV_WORLD_WATER_GREEN, "LV_WORLD_WATER_GREEN", false, true},
    {119, LV_WORLD_WATER_LEVEL, "LV_WORLD_WATER_LEVEL", false, true},
    {120, LV_WORLD_WATER_MASK, "LV_WORLD_WATER_MASK", false, true},
    {121, LV_WORLD_WATER_OPACITY, "LV_WORLD_WATER_OPACITY", false, true},
    {122, LV_WORLD_WATER_RED, "LV_WORLD_WATER_RED", false, true},
    {123, LV_WORLD_WATER_SPEED, "LV_WORLD_WATER_SPEED", false, true},
    {124, LV_WORLD_WATER_SURFACE_MOVE, "LV_WORLD_WATER_SURFACE_MOVE", false, true},
    {125, LV_WORLD_WATER_TEXTURE, "LV_WORLD_WATER_TEXTURE", false, true},
    {126, LV_WORLD_WATER_UNDER_TERRAIN, "LV_WORLD_WATER_UNDER_TERRAIN", false, true},
    {127, LV_WORLD_WATER_VISIBILITY, "LV_WORLD_WATER_VISIBILITY", false, true},
    {128, LV_WORLD_WATER_WAVE_MOVE, "LV_WORLD_WATER_WAVE_MOVE", false, true},
    {129, LV_WORLD_WELCOME_MESSAGE, "LV_WORLD_WELCOME_MESSAGE", false, true},
    {130, LV_WORLD_DISABLE_MULTIPLE_MEDIA, "LV_WORLD_DISABLE_MULTIPLE_MEDIA", false, true},
    {131, LV_WORLD_SOUND_WATER_EXIT, "LV_WORLD_SOUND_WATER_EXIT", false, true},
    {132, LV_WORLD_BOTMENU_URL, "LV_WORLD_BOTMENU_URL", false, true},
    {133, LV_WORLD_ENABLE_BUMP_EVENT, "LV_WORLD_ENABLE_BUMP_EVENT", false, true},
    {134, LV_WORLD_ENABLE_SYNC_EVENTS, "LV_WORLD_ENABLE_SYNC_EVENTS", false, true},
    {135, LV_WORLD_ENABLE_CAV, "LV_WORLD_ENABLE_CAV", false, true},
    {136, LV_WORLD_ENABLE_PAV, "LV_WORLD_ENABLE_PAV", false, true},
    {137, LV_WORLD_FRICTION, "LV_WORLD_FRICTION", false, true},
    {138, LV_WORLD_WATER_FRICTION, "LV_WORLD_WATER_FRICTION", false, true},
    {139, LV_WORLD_SLOPESLIDE_ENABLED, "LV_WORLD_SLOPESLIDE_ENABLED", false, true},
    {140, LV_WORLD_SLOPESLIDE_MIN_ANGLE, "LV_WORLD_SLOPESLIDE_MIN_ANGLE", false, true},
    {141, LV_WORLD_SLOPESLIDE_MAX_ANGLE, "LV_WORLD_SLOPESLIDE_MAX_ANGLE", false, true},
    {142, LV_WORLD_FOG_TINTED, "LV_WORLD_FOG_TINTED", false, true},
    {143, LV_WORLD_LIGHT_SOURCE_USE_COLOR, "LV_WORLD_LIGHT_SOURCE_USE_COLOR", false, true},
    {144, LV_WORLD_LIGHT_SOURCE_COLOR, "LV_WORLD_LIGHT_SOURCE_COLOR", false, true},
    {145, LV_WORLD_CHAT_DISABLE_URL_CLICKS, "LV_WORLD_CHAT_DISABLE_URL_CLICKS", false, true},
    {146, LV_WORLD_MOVER_EMPTY_RESET_TIMEOUT, "LV_WORLD_MOVER_EMPTY_RESET_TIMEOUT", false, true},
    {147, LV_WORLD_MOVER_USED_RESET_TIMEOUT, "LV_WORLD_MOVER_USED_RESET_TIMEOUT", false, true},
    {148, LV_WORLD_V4_OBJECTS_RIGHT, "LV_WORLD_V4_OBJECTS_RIGHT", false, false},
    {149, LV_WORLD_DISABLE_SHADOWS, "LV_WORLD_DISABLE_SHADOWS", false, true},
    {150, LV_WORLD_ENABLE_CAMERA_COLLISION, "LV_WORLD_ENABLE_CAMERA_COLLISION", false, true},
    {151, LV_WORLD_SPECIAL_COMMANDS, "LV_WORLD_SPECIAL_COMMANDS", false, true},
    {152, LV_WORLD_CAV_OBJECT_PATH, "LV_WORLD_CAV_OBJECT_PATH", false, true},
    {153, LV_WORLD_CAV_OBJECT_PASSWORD, "LV_WORLD_CAV_OBJECT_PASSWORD", true, false},
    {154, LV_WORLD_CAV_OBJECT_REFRESH, "LV_WORLD_CAV_OBJECT_REFRESH", false, true},
    {155, LV_WORLD_TERRAIN_RIGHT, "LV_WORLD_TERRAIN_RIGHT", false, false},
    {156, LV_WORLD_VOIP_CONFERENCE_GLOBAL, "LV_WORLD_VOIP_CONFERENCE_GLOBAL", false, true},
    {157, LV_WORLD_VOIP_MODERATE_GLOBAL, "LV_WORLD_VOIP_MODERATE_GLOBAL", false, true},
    {158, LV_WORLD_CAMERA_ZOOM, "LV_WORLD_CAMERA_ZOOM", false, true},
    {159, LV_WORLD_WAIT_LIMIT, "LV_WORLD_WAIT_LIMIT", false, true},
    {160, LV_WORLD_VOIPCAST_HOST, "LV_WORLD_VOIPCAST_HOST", false, true},
    {161, LV_WORLD_VOIPCAST_PORT, "LV_WORLD_VOIPCAST_PORT", false, true},
    {162, LV_WORLD_ENABLE_WIREFRAME, "LV_WORLD_ENABLE_WIREFRAME", false, true},
    {163, LV_WORLD_CHAT_CHANNEL1_NAME, "LV_WORLD_CHAT_CHANNEL1_NAME", false, true},
    {164, LV_WORLD_CHAT_CHANNEL2_NAME, "LV_WORLD_CHAT_CHANNEL2_NAME", false, true},
    {165, LV_WORLD_CHAT_CHANNEL3_NAME, "LV_WORLD_CHAT_CHANNEL3_NAME", false, true},
    {166, LV_WORLD_CHAT_CHANNEL4_NAME, "LV_WORLD_CHAT_CHANNEL4_NAME", false, true},
    {167, LV_WORLD_CHAT_CHANNEL5_NAME, "LV_WORLD_CHAT_CHANNEL5_NAME", false, true},
    {168, LV_WORLD_CHAT_CHANNEL1_COLOR, "LV_WORLD_CHAT_CHANNEL1_COLOR", false, true},
    {169, LV_WORLD_CHAT_CHANNEL2_COLOR, "LV_WORLD_CHAT_CHANNEL2_COLOR", false, true},
    {170, LV_WORLD_CHAT_CHANNEL3_COLOR, "LV_WORLD_CHAT_CHANNEL3_COLOR", false, true},
    {171, LV_WORLD_CHAT_CHANNEL4_COLOR, "LV_WORLD_CHAT_CHANNEL4_COLOR", false, true},
    {172, LV_WORLD_CHAT_CHANNEL5_COLOR, "LV_WORLD_CHAT_CHANNEL5_COLOR", false, true},
    {173, LV_WORLD_RIGHTS_OFFERED, "LV_WORLD_RIGHTS_OFFERED", false, false},
    {174, LV_WORLD_RIGHTS_ENTER_COSTS, "LV_WORLD_RIGHTS_ENTER_COSTS", false, false},
    {175, LV_WORLD_RIGHTS_BUILD_COSTS, "LV_WORLD_RIGHTS_BUILD_COSTS", false, false},
    {176, LV_WORLD_RIGHTS_V4_OBJS_COSTS, "LV_WORLD_RIGHTS_V4_OBJS_COSTS", false, false},
    {177, LV_WORLD_RIGHTS_SEPCIAL_OBJS_COSTS, "LV_WORLD_RIGHTS_SEPCIAL_OBJS_COSTS", false, false},
    {178, LV_WORLD_RIGHTS_SPECIAL_CMDS_COSTS, "LV_WORLD_RIGHTS_SPECIAL_CMDS_COSTS", false, false},
    {179, LV_WORLD_WATER_USE_SHADERS, "LV_WORLD_WATER_USE_SHADERS", false, true},
    {180, LV_WORLD_WATER_SURFACE_COLOR, "LV_WORLD_WATER_SURFACE_COLOR", false, true},
    {181, LV_WORLD_WATER_TINT_COLOR, "LV_WORLD_WATER_TINT_COLOR", false, true},
    {182, LV_WORLD_WATER_WAVELET_SPEED, "LV_WORLD_WATER_WAVELET_SPEED", false, true},
    {183, LV_WORLD_WATER_WAVELET_DIRECTION_X, "LV_WORLD_WATER_WAVELET_DIRECTION_X", false, true},
    {184, LV_WORLD_WATER_WAVELET_DIRECTION_Z, "LV_WORLD_WATER_WAVELET_DIRECTION_Z", false, true},
    {185, LV_WORLD_WATER_WAVELET_HEIGHT, "LV_WORLD_WATER_WAVELET_HEIGHT", false, true},
    {186, LV_WORLD_WATER_WAVE1_SPEED, "LV_WORLD_WATER_WAVE1_SPEED", false, true},
    {187, LV_WORLD_WATER_WAVE1_DIRECTION_X, "LV_WORLD_WATER_WAVE1_DIRECTION_X", false, true},
    {188, LV_WORLD_WATER_WAVE1_DIRECTION_Z, "LV_WORLD_WATER_WAVE1_DIRECTION_Z", false, true},
    {189, LV_WORLD_WATER_WAVE1_HEIGHT, "LV_WORLD_WATER_WAVE1_HEIGHT", false, true},
    {190, LV_WORLD_WATER_WAVE2_SPEED, "LV_WORLD_WATER_WAVE2_SPEED", false, true},
    {191, LV_WORLD_WATER_WAVE2_DIRECTION_X, "LV_WORLD_WATER_WAVE2_DIRECTION_X", false, true},
    {192, LV_WORLD_WATER_WAVE2_DIRECTION_Z, "LV_WORLD_WATER_WAVE2_DIRECTION_Z", false, true},
    {193, LV_WORLD_WATER_WAVE2_HEIGHT, "LV_WORLD_WATER_WAVE2_HEIGHT", false, true},
    {194, LV_WORLD_WATER_WAVE3_SPEED, "LV_WORLD_WATER_WAVE3_SPEED", false, true},
    {195, LV_WORLD_WATER_WAVE3_DIRECTION_X, "LV_WORLD_WATER_WAVE3_DIRECTION_X", false, true},
    {196, LV_WORLD_WATER_WAVE3_DIRECTION_Z, "LV_WORLD_WATER_WAVE3_DIRECTION_Z", false, true},
    {197, LV_WORLD_WATER_WAVE3_HEIGHT, "LV_WORLD_WATER_WAVE3_HEIGHT", false, true},
    {198, LV_WORLD_WATER_WAVE4_SPEED, "LV_WORLD_WATER_WAVE4_SPEED", false, true},
    {199, LV_WORLD_WATER_WAVE4_DIRECTION_X, "LV_WORLD_WATER_WAVE4_DIRECTION_X", false, true},
    {200, LV_WORLD_WATER_WAVE4_DIRECTION_Z, "LV_WORLD_WATER_WAVE4_DIRECTION_Z", false, true},
    {201, LV_WORLD_WATER_WAVE4_HEIGHT, "LV_WORLD_WATER_WAVE4_HEIGHT", false, true},
    {202, LV_WORLD_AUTO_CUBEMAP, "LV_WORLD_AUTO_CUBEMAP", false, true},
    {203, LV_WORLD_AUTO_CUBEMAP_QUALITY, "LV_WORLD_AUTO_CUBEMAP_QUALITY", false, true},
    {204, LV_WORLD_AUTO_CUBEMAP_INTERVAL, "LV_WORLD_AUTO_CUBEMAP_INTERVAL", false, true},
    {205, LV_WORLD_WATER_REFLECTION_HIGHLIGHT, "LV_WORLD_WATER_REFLECTION_HIGHLIGHT", false, true},
    {206, LV_WORLD_WATER_SHALLOW_DEPTH, "LV_WORLD_WATER_SHALLOW_DEPTH", false, true},
    {207, LV_WORLD_WATER_SHALLOW_INTENSITY, "LV_WORLD_WATER_SHALLOW_INTENSITY", false, true},
    {208, LV_WORLD_WATER_SHALLOW_DISTORTION, "LV_WORLD_WATER_SHALLOW_DISTORTION", false, true},
    {209, LV_WORLD_WATER_SHALLOW_SCALE, "LV_WORLD_WATER_SHALLOW_SCALE", false, true},
    {210, LV_WORLD_WATER_GRID_SCALE, "LV_WORLD_WATER_GRID_SCALE", false, true},
    {211, LV_WORLD_DISABLE_BALLOONS, "LV_WORLD_DISABLE_BALLOONS", false, true},
};

// Seven rows, indices 0 to 6, with neither flag set.
constexpr IndexedAttribute kWorldCapabilities[] = {
    {0, LV_WORLD_BUILD_CAPABILITY, "LV_WORLD_BUILD_CAPABILITY", false, false},
    {1, LV_WORLD_CARETAKER_CAPABILITY, "LV_WORLD_CARETAKER_CAPABILITY", false, false},
    {2, LV_WORLD_EJECT_CAPABILITY, "LV_WORLD_EJECT_CAPABILITY", false, false},
    {3, LV_WORLD_EMINENT_DOMAIN_CAPABILITY, "LV_WORLD_EMINENT_DOMAIN_CAPABILITY", false, false},
    {4, LV_WORLD_PUBLIC_SPEAKER_CAPABILITY, "LV_WORLD_PUBLIC_SPEAKER_CAPABILITY", false, false},
    {5, LV_WORLD_SPEAK_CAPABILITY, "LV_WORLD_SPEAK_CAPABILITY", false, false},
    {6, LV_WORLD_OWNER_CAPABILITY, "LV_WORLD_OWNER_CAPABILITY", false, false},
};

// The order is type, action, model, description, data, which differs from kCellObjectWorldVars,
// where the same five run model, description, action, type, data.
constexpr VarRef kObjectPayloadVars[] = {
    V(kObjectType), V(kObjectAction), V(kObjectModel), V(kObjectDescription), V(kObjectData),
};

// Binary search over rows sorted ascending by one member, chosen by pointer to member. One
// template serves the messages, variables and attributes.
template <typename Row, typename Key>
const Row *FindSorted(std::span<const Row> rows, Key key, Key Row::*field) {
  // The comparator takes the row first and the key second, as lower_bound with a separate key type
  // requires. It yields the first row whose field is not below key.
  auto it = std::lower_bound(rows.begin(), rows.end(), key,
                             [field](const Row &row, Key k) { return row.*field < k; });
  // lower_bound alone cannot tell a match from an insertion point; the equality test makes a
  // missing key return null. Among equal keys the first row is returned.
  return it != rows.end() && (*it).*field == key ? &*it : nullptr;
}

}  // namespace

// A view of the static array, so pointers into it stay valid for the life of the program.
std::span<const MessageInfo> Messages() { return kMessages; }

const MessageInfo *FindMessage(std::uint16_t type) {
  return FindSorted<MessageInfo, std::uint16_t>(kMessages, type, &MessageInfo::type);
}

// A linear, exact, case-sensitive scan, because the table is ordered by type, not by name.
// "MSG_SAY" finds its row; "msg_say" finds none.
const MessageInfo *FindMessage(std::string_view name) {
  for (const MessageInfo &message : kMessages) {
    if (name == message.name) return &message;
  }
  return nullptr;
}

// Returns the first layout whose kind matches, or null when the message has none for that kind;
// for example MSG_ADDRESS on Universe gives null.
const ReceivedLayout *FindReceived(const MessageInfo &message, ConnectionKind kind) {
  for (const ReceivedLayout &layout : message.received) {
    if (layout.connection == kind) return &layout;
  }
  return nullptr;
}

std::span<const VariableInfo> Variables() { return kVariables; }

// A binary search, so kVariables must stay in ascending id order; a row out of place can make an
// existing id look absent.
const VariableInfo *FindVariable(std::uint16_t id) {
  return FindSorted<VariableInfo, std::uint16_t>(kVariables, id, &VariableInfo::id);
}

// The five variables that follow a Tail::ObjectPayload, in kObjectPayloadVars order.
std::span<const VarRef> ObjectPayloadVariables() { return kObjectPayloadVars; }

// Returns the MSG_CELL_OBJECT received list itself, not a copy.
std::span<const VarRef> CellObjectVariables() { return kCellObjectWorldVars; }

std::span<const IndexedAttribute> UniverseAttributes() { return kUniverseAttributes; }
std::span<const IndexedAttribute> WorldAttributes() { return kWorldAttributes; }
std::span<const IndexedAttribute> WorldCapabilities() { return kWorldCapabilities; }

const IndexedAttribute *FindByIndex(std::span<const IndexedAttribute> family, int index) {
  // The range check comes before the narrowing cast; without it 65536 would become 0 and find the
  // row with index 0.
  if (index < 0 || index > 0xFFFF) return nullptr;
  return FindSorted<IndexedAttribute, std::uint16_t>(family, static_cast<std::uint16_t>(index),
                                                     &IndexedAttribute::index);
}

// A linear scan, because the tables are sorted by index, not by attribute constant. It returns the
// first row whose attribute matches.
const IndexedAttribute *FindByAttribute(std::span<const IndexedAttribute> family, int attribute) {
  for (const IndexedAttribute &entry : family) {
    if (entry.attribute == attribute) return &entry;
  }
  return nullptr;
}

}  // namespace lv::wire
