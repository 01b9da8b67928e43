// Generated once from the protocol tables: for each message a connection
// handles plainly, the variables it reads into which attributes and what it
// raises. Messages with more to do have hand-written handlers.
#include "net/dispatch_table.h"

namespace lv {
namespace {
using K = ConnKind;
// Each pair is {variable id, attribute}, and HandlePlain stores them in the order listed. Here the
// world's address message fills the avatar session and address before the address callback.
constexpr VarAttr kAddressWorld[] = {{32, LV_AVATAR_SESSION}, {26, LV_AVATAR_ADDRESS}};
// Variable 1 fills LV_PLUGIN_STRING. Version, citizen and privilege arrive with the add.
constexpr VarAttr kAvatarAddWorld[] = {{29, LV_AVATAR_NAME}, {32, LV_AVATAR_SESSION}, {36, LV_AVATAR_X}, {37, LV_AVATAR_Y}, {39, LV_AVATAR_Z}, {38, LV_AVATAR_YAW}, {30, LV_AVATAR_PITCH}, {34, LV_AVATAR_TYPE}, {28, LV_AVATAR_GESTURE}, {349, LV_AVATAR_ZONE}, {33, LV_AVATAR_STATE}, {35, LV_AVATAR_VERSION}, {27, LV_AVATAR_CITIZEN}, {31, LV_AVATAR_PRIVILEGE}, {1, LV_PLUGIN_STRING}};
// A change carries flags and lock but not version, citizen or privilege, so those attributes keep
// whatever was stored last.
constexpr VarAttr kAvatarChangeWorld[] = {{29, LV_AVATAR_NAME}, {32, LV_AVATAR_SESSION}, {36, LV_AVATAR_X}, {37, LV_AVATAR_Y}, {39, LV_AVATAR_Z}, {38, LV_AVATAR_YAW}, {30, LV_AVATAR_PITCH}, {34, LV_AVATAR_TYPE}, {28, LV_AVATAR_GESTURE}, {349, LV_AVATAR_ZONE}, {33, LV_AVATAR_STATE}, {210, LV_AVATAR_FLAGS}, {209, LV_AVATAR_LOCK}, {1, LV_PLUGIN_STRING}};
// Both the clicking avatar (name, session) and the clicked one (LV_CLICKED_*) are stored.
constexpr VarAttr kAvatarClickWorld[] = {{32, LV_AVATAR_SESSION}, {66, LV_CLICKED_SESSION}, {29, LV_AVATAR_NAME}, {65, LV_CLICKED_NAME}};
// A deleted avatar is identified only by its name and session.
constexpr VarAttr kAvatarDeleteWorld[] = {{29, LV_AVATAR_NAME}, {32, LV_AVATAR_SESSION}};
constexpr VarAttr kBotgramUniverse[] = {{42, LV_BOTGRAM_TEXT}, {41, LV_BOTGRAM_FROM_NAME}, {44, LV_BOTGRAM_TYPE}, {40, LV_BOTGRAM_FROM}};
// The iterator is stored after Dispatch has cleared cellIterationInProgress; the row then raises
// the cell-result callback with the reason.
constexpr VarAttr kCellNextWorld[] = {{46, LV_CELL_ITERATOR}};
// Variable 26 fills LV_CITIZEN_LAST_ADDRESS here, while other lists map 26 to the avatar address
// or the file port. What an id holds depends on the message.
constexpr VarAttr kCitizenInfoUniverse[] = {{59, LV_CITIZEN_NUMBER}, {58, LV_CITIZEN_NAME}, {64, LV_CITIZEN_URL}, {60, LV_CITIZEN_PASSWORD}, {375, LV_CITIZEN_SEC_PASSWORD}, {53, LV_CITIZEN_EMAIL}, {52, LV_CITIZEN_COMMENT}, {61, LV_CITIZEN_PRIVILEGE_PASSWORD}, {56, LV_CITIZEN_IMMIGRATION_TIME}, {55, LV_CITIZEN_EXPIRATION_TIME}, {373, LV_CITIZEN_PWD_EXP}, {57, LV_CITIZEN_LAST_LOGIN}, {63, LV_CITIZEN_TOTAL_TIME}, {26, LV_CITIZEN_LAST_ADDRESS}, {51, LV_CITIZEN_BOT_LIMIT}, {50, LV_CITIZEN_BETA}, {54, LV_CITIZEN_ENABLED}, {302, LV_CITIZEN_TRIAL}, {301, LV_CITIZEN_PRIVACY}, {226, LV_CITIZEN_PAV_ENABLED}, {227, LV_CITIZEN_CAV_ENABLED}, {232, LV_CITIZEN_ONLINE_STATE}, {231, LV_CITIZEN_SESSION}, {396, LV_CITIZEN_HASH}};
// A citizen result returns only the number.
constexpr VarAttr kCitizenResultUniverse[] = {{59, LV_CITIZEN_NUMBER}};
// Variable 102 is the console text here and the chat text in kSayWorld.
constexpr VarAttr kConsoleMessageWorld[] = {{102, LV_CONSOLE_MESSAGE}, {73, LV_CONSOLE_RED}, {71, LV_CONSOLE_GREEN}, {69, LV_CONSOLE_BLUE}, {70, LV_CONSOLE_BOLD}, {72, LV_CONSOLE_ITALICS}};
// LV_CONTACT_MORE is stored along with each contact entry.
constexpr VarAttr kContactStateUniverse[] = {{75, LV_CONTACT_NAME}, {79, LV_CONTACT_WORLD}, {78, LV_CONTACT_STATE}, {76, LV_CONTACT_NUMBER}, {77, LV_CONTACT_OPTIONS}, {399, LV_CONTACT_LAST_SEEN}, {74, LV_CONTACT_MORE}};
constexpr VarAttr kLicenseInfoUniverse[] = {{88, LV_LICENSE_NAME}, {90, LV_LICENSE_PASSWORD}, {83, LV_LICENSE_EMAIL}, {81, LV_LICENSE_COMMENT}, {328, LV_LICENSE_XFER_SHOW_RIGHTS}, {82, LV_LICENSE_CREATION_TIME}, {84, LV_LICENSE_EXPIRATION_TIME}, {87, LV_LICENSE_LAST_START}, {398, LV_LICENSE_LAST_STOP}, {86, LV_LICENSE_LAST_ADDRESS}, {397, LV_LICENSE_LAST_PORT}, {85, LV_LICENSE_HIDDEN}, {92, LV_LICENSE_ALLOW_TOURISTS}, {93, LV_LICENSE_USERS}, {91, LV_LICENSE_RANGE}, {263, LV_LICENSE_VOIP}, {264, LV_LICENSE_PLUGINS}, {372, LV_LICENSE_SHOP}, {378, LV_LICENSE_OWNER}};
// Variable 88 fills the license name here and LV_JOIN_WORLD in kJoinReplyUniverse.
constexpr VarAttr kLicenseResultUniverse[] = {{88, LV_LICENSE_NAME}};
// Chat also stores the channel (variable 376) and the type.
constexpr VarAttr kSayWorld[] = {{102, LV_CHAT_MESSAGE}, {29, LV_AVATAR_NAME}, {32, LV_CHAT_SESSION}, {27, LV_CHAT_CITIZEN}, {103, LV_CHAT_TYPE}, {376, LV_CHAT_CHANNEL}};
// Its row sets the object flag, so ReadObject fills the object attributes after these two.
constexpr VarAttr kObjectClickWorld[] = {{29, LV_AVATAR_NAME}, {32, LV_AVATAR_SESSION}};
// LV_CELL_X and LV_CELL_Z come straight from variables 48 and 49, with the callback reference
// stored alongside.
constexpr VarAttr kObjectResultWorld[] = {{109, LV_OBJECT_NUMBER}, {225, LV_OBJECT_ID}, {303, LV_OBJECT_CALLBACK_REFERENCE}, {48, LV_CELL_X}, {49, LV_CELL_Z}};
constexpr VarAttr kObjectSelectWorld[] = {{29, LV_AVATAR_NAME}, {32, LV_AVATAR_SESSION}, {225, LV_OBJECT_ID}, {109, LV_OBJECT_NUMBER}, {48, LV_CELL_X}, {49, LV_CELL_Z}};
// Variable 189 is stored into two attributes, each converted by that attribute's own type. The row
// runs after Dispatch's admin handling.
constexpr VarAttr kAdminLoginWorld[] = {{189, LV_SERVER_BUILD}, {189, LV_WORLD_BUILD_NUMBER}};
constexpr VarAttr kAdminWorldDeleteWorld[] = {{128, LV_SERVER_ID}, {280, LV_SERVER_INSTANCE}};
// Each world-list entry raises an info event; the list end raises the callback.
constexpr VarAttr kAdminWorldListWorld[] = {{128, LV_SERVER_ID}, {280, LV_SERVER_INSTANCE}, {127, LV_SERVER_EXPIRATION}, {129, LV_SERVER_MAX_USERS}, {132, LV_SERVER_OBJECTS}, {135, LV_SERVER_SIZE}, {136, LV_SERVER_START_RC}, {137, LV_SERVER_STATE}, {138, LV_SERVER_TERRAIN_NODES}, {139, LV_SERVER_USERS}, {126, LV_SERVER_ENABLED}, {131, LV_SERVER_NAME}, {133, LV_SERVER_PASSWORD}, {134, LV_SERVER_REGISTRY}, {125, LV_SERVER_CARETAKERS}};
// The list end stores only LV_SERVER_MORE.
constexpr VarAttr kAdminWorldListEndWorld[] = {{130, LV_SERVER_MORE}};
constexpr VarAttr kAdminWorldResultWorld[] = {{131, LV_SERVER_NAME}, {128, LV_SERVER_ID}, {280, LV_SERVER_INSTANCE}};
// A teleport stores the target position, yaw, warp and world before the event.
constexpr VarAttr kTeleportWorld[] = {{148, LV_TELEPORT_X}, {149, LV_TELEPORT_Y}, {151, LV_TELEPORT_Z}, {150, LV_TELEPORT_YAW}, {146, LV_TELEPORT_WARP}, {147, LV_TELEPORT_WORLD}};
// Begin and changed (next line) have the same list; their rows differ only in the event.
constexpr VarAttr kTerrainBeginWorld[] = {{160, LV_TERRAIN_PAGE_X}, {161, LV_TERRAIN_PAGE_Z}};
constexpr VarAttr kTerrainChangedWorld[] = {{160, LV_TERRAIN_PAGE_X}, {161, LV_TERRAIN_PAGE_Z}};
// An end stores completion and sequence, while the next-result callback below gets completion
// only.
constexpr VarAttr kTerrainEndWorld[] = {{152, LV_TERRAIN_COMPLETE}, {162, LV_TERRAIN_SEQUENCE}};
constexpr VarAttr kTerrainNextWorld[] = {{152, LV_TERRAIN_COMPLETE}};
constexpr VarAttr kToolbarClickWorld[] = {{168, LV_TOOLBAR_ID}, {169, LV_TOOLBAR_SESSION}};
// A URL message stores target, 3D target and post, which the click list below omits.
constexpr VarAttr kUrlWorld[] = {{32, LV_AVATAR_SESSION}, {175, LV_URL_TARGET_3D}, {29, LV_AVATAR_NAME}, {172, LV_URL_NAME}, {174, LV_URL_TARGET}, {173, LV_URL_POST}};
constexpr VarAttr kUrlClickWorld[] = {{32, LV_AVATAR_SESSION}, {29, LV_AVATAR_NAME}, {172, LV_URL_NAME}};
constexpr VarAttr kUserListUniverse[] = {{182, LV_USERLIST_NAME}, {186, LV_USERLIST_WORLD}, {178, LV_USERLIST_EMAIL}, {185, LV_USERLIST_STATE}, {177, LV_USERLIST_CITIZEN}, {183, LV_USERLIST_PRIVILEGE}, {176, LV_USERLIST_ADDRESS}, {180, LV_USERLIST_ID}};
// Reached after Dispatch has stored userListContinuation.
constexpr VarAttr kUserListEndUniverse[] = {{181, LV_USERLIST_MORE}};
constexpr VarAttr kWorldListUniverse[] = {{194, LV_WORLDLIST_NAME}, {195, LV_WORLDLIST_RATING}, {197, LV_WORLDLIST_STATUS}, {198, LV_WORLDLIST_USERS}, {229, LV_WORLDLIST_BOTS}};
// Reached after Dispatch has stored worldListContinuation.
constexpr VarAttr kWorldListEndUniverse[] = {{193, LV_WORLDLIST_MORE}};
constexpr VarAttr kJoinUniverse[] = {{59, LV_JOIN_CITIZEN}, {58, LV_JOIN_NAME}};
// The join reply stores position and world; the join event above stores only citizen and name.
constexpr VarAttr kJoinReplyUniverse[] = {{59, LV_JOIN_CITIZEN}, {36, LV_JOIN_X}, {37, LV_JOIN_Y}, {39, LV_JOIN_Z}, {38, LV_JOIN_YAW}, {88, LV_JOIN_WORLD}};
// Variable 26 fills LV_FILE_PORT here.
constexpr VarAttr kSendFileUniverse[] = {{58, LV_FILE_SENDER_NAME}, {59, LV_FILE_SENDER}, {140, LV_FILE_ADDRESS}, {26, LV_FILE_PORT}, {120, LV_FILE_SESSION}};
constexpr VarAttr kNoiseWorld[] = {{202, LV_SOUND_NAME}};
// Location and target each get a type, a session and an object.
constexpr VarAttr kCameraSetWorld[] = {{203, LV_CAMERA_LOCATION_TYPE}, {205, LV_CAMERA_LOCATION_SESSION}, {204, LV_CAMERA_LOCATION_OBJECT}, {206, LV_CAMERA_TARGET_TYPE}, {208, LV_CAMERA_TARGET_SESSION}, {207, LV_CAMERA_TARGET_OBJECT}};
constexpr VarAttr kBotmenuWorld[] = {{214, LV_BOTMENU_FROM_NAME}, {213, LV_BOTMENU_FROM_SESSION}, {16, LV_BOTMENU_QUESTION}, {17, LV_BOTMENU_ANSWER}};
constexpr VarAttr kEjectionUniverse[] = {{216, LV_EJECTION_ADDRESS}, {219, LV_EJECTION_COMMENT}, {217, LV_EJECTION_CREATION_TIME}, {218, LV_EJECTION_EXPIRATION_TIME}};
// The world ejection also stores the type, which the universe list omits; the same holds for the
// two result lists below.
constexpr VarAttr kEjectionWorld[] = {{215, LV_EJECTION_TYPE}, {216, LV_EJECTION_ADDRESS}, {219, LV_EJECTION_COMMENT}, {217, LV_EJECTION_CREATION_TIME}, {218, LV_EJECTION_EXPIRATION_TIME}};
constexpr VarAttr kEjectionResultUniverse[] = {{216, LV_EJECTION_ADDRESS}};
constexpr VarAttr kEjectionResultWorld[] = {{215, LV_EJECTION_TYPE}, {216, LV_EJECTION_ADDRESS}};
// Its row sets the object flag, like the object click.
constexpr VarAttr kObjectBumpWorld[] = {{29, LV_AVATAR_NAME}, {32, LV_AVATAR_SESSION}};
// The universe and world CAV lists are identical; they stay separate because their rows raise
// different events and callbacks.
constexpr VarAttr kCavDefinitionChangeUniverse[] = {{233, LV_CAV_CITIZEN}, {235, LV_CAV_SESSION}};
constexpr VarAttr kCavDefinitionChangeWorld[] = {{233, LV_CAV_CITIZEN}, {235, LV_CAV_SESSION}};
constexpr VarAttr kCavUniverse[] = {{233, LV_CAV_CITIZEN}, {235, LV_CAV_SESSION}, {234, LV_CAV_DEFINITION}};
constexpr VarAttr kCavWorld[] = {{233, LV_CAV_CITIZEN}, {235, LV_CAV_SESSION}, {234, LV_CAV_DEFINITION}};
constexpr VarAttr kCavResultUniverse[] = {{233, LV_CAV_CITIZEN}, {235, LV_CAV_SESSION}};
constexpr VarAttr kCavResultWorld[] = {{233, LV_CAV_CITIZEN}, {235, LV_CAV_SESSION}};
// Entity add stores flags and owner citizen, which kMoverSetPositionWorld omits; those attributes
// keep earlier values on a move.
constexpr VarAttr kEntityAddWorld[] = {{244, LV_ENTITY_TYPE}, {245, LV_ENTITY_ID}, {246, LV_ENTITY_STATE}, {247, LV_ENTITY_FLAGS}, {248, LV_ENTITY_X}, {249, LV_ENTITY_Y}, {250, LV_ENTITY_Z}, {251, LV_ENTITY_YAW}, {252, LV_ENTITY_PITCH}, {253, LV_ENTITY_ROLL}, {254, LV_ENTITY_OWNER_SESSION}, {255, LV_ENTITY_OWNER_CITIZEN}, {281, LV_ENTITY_MODEL_NUM}};
constexpr VarAttr kEntityDeleteWorld[] = {{244, LV_ENTITY_TYPE}, {245, LV_ENTITY_ID}};
constexpr VarAttr kMoverSetPositionWorld[] = {{244, LV_ENTITY_TYPE}, {245, LV_ENTITY_ID}, {246, LV_ENTITY_STATE}, {248, LV_ENTITY_X}, {249, LV_ENTITY_Y}, {250, LV_ENTITY_Z}, {251, LV_ENTITY_YAW}, {252, LV_ENTITY_PITCH}, {253, LV_ENTITY_ROLL}, {254, LV_ENTITY_OWNER_SESSION}, {281, LV_ENTITY_MODEL_NUM}};
// The rider add and rider change lists are identical; their rows differ only in the event.
constexpr VarAttr kMoverRiderAddWorld[] = {{244, LV_ENTITY_TYPE}, {245, LV_ENTITY_ID}, {32, LV_AVATAR_SESSION}, {256, LV_AVATAR_DISTANCE}, {258, LV_AVATAR_Y_DELTA}, {257, LV_AVATAR_ANGLE}, {259, LV_AVATAR_YAW_DELTA}, {260, LV_AVATAR_PITCH_DELTA}};
constexpr VarAttr kMoverRiderDeleteWorld[] = {{244, LV_ENTITY_TYPE}, {245, LV_ENTITY_ID}, {32, LV_AVATAR_SESSION}};
constexpr VarAttr kMoverRiderChangeWorld[] = {{244, LV_ENTITY_TYPE}, {245, LV_ENTITY_ID}, {32, LV_AVATAR_SESSION}, {256, LV_AVATAR_DISTANCE}, {258, LV_AVATAR_Y_DELTA}, {257, LV_AVATAR_ANGLE}, {259, LV_AVATAR_YAW_DELTA}, {260, LV_AVATAR_PITCH_DELTA}};
// Its row sets the object flag, so ReadObject runs after the entity type and id.
constexpr VarAttr kMoverLinksWorld[] = {{244, LV_ENTITY_TYPE}, {245, LV_ENTITY_ID}};
constexpr VarAttr kAvatarReloadWorld[] = {{27, LV_AVATAR_CITIZEN}, {32, LV_AVATAR_SESSION}};
// Its row has neither event nor callback, so this message only updates LV_AVATAR_CITIZEN.
constexpr VarAttr kWorldInstanceSetWorld[] = {{27, LV_AVATAR_CITIZEN}};
constexpr VarAttr kWorldInstanceGetWorld[] = {{27, LV_AVATAR_CITIZEN}, {279, LV_AVATAR_WORLD_INSTANCE}};
// The click coordinates (variables 296 to 298) belong only to kHudClickWorld.
constexpr VarAttr kHudCreateWorld[] = {{282, LV_HUD_ELEMENT_TYPE}, {283, LV_HUD_ELEMENT_ID}, {284, LV_HUD_ELEMENT_SESSION}, {285, LV_HUD_ELEMENT_ORIGIN}, {286, LV_HUD_ELEMENT_X}, {287, LV_HUD_ELEMENT_Y}, {288, LV_HUD_ELEMENT_Z}, {289, LV_HUD_ELEMENT_FLAGS}, {290, LV_HUD_ELEMENT_TEXT}, {291, LV_HUD_ELEMENT_COLOR}, {292, LV_HUD_ELEMENT_OPACITY}, {293, LV_HUD_ELEMENT_SIZE_X}, {294, LV_HUD_ELEMENT_SIZE_Y}, {295, LV_HUD_ELEMENT_SIZE_Z}, {299, LV_HUD_ELEMENT_TEXTURE_OFFSET_X}, {300, LV_HUD_ELEMENT_TEXTURE_OFFSET_Y}};
constexpr VarAttr kHudClickWorld[] = {{283, LV_HUD_ELEMENT_ID}, {284, LV_HUD_ELEMENT_SESSION}, {296, LV_HUD_ELEMENT_CLICK_X}, {297, LV_HUD_ELEMENT_CLICK_Y}, {298, LV_HUD_ELEMENT_CLICK_Z}};
constexpr VarAttr kHudDestroyWorld[] = {{283, LV_HUD_ELEMENT_ID}, {284, LV_HUD_ELEMENT_SESSION}};
constexpr VarAttr kHudClearWorld[] = {{284, LV_HUD_ELEMENT_SESSION}};
constexpr VarAttr kHudResultWorld[] = {{283, LV_HUD_ELEMENT_ID}, {284, LV_HUD_ELEMENT_SESSION}};
// The same as the avatar add list, with the lock added.
constexpr VarAttr kAvatarLocationWorld[] = {{29, LV_AVATAR_NAME}, {32, LV_AVATAR_SESSION}, {36, LV_AVATAR_X}, {37, LV_AVATAR_Y}, {39, LV_AVATAR_Z}, {38, LV_AVATAR_YAW}, {30, LV_AVATAR_PITCH}, {34, LV_AVATAR_TYPE}, {28, LV_AVATAR_GESTURE}, {349, LV_AVATAR_ZONE}, {33, LV_AVATAR_STATE}, {209, LV_AVATAR_LOCK}, {35, LV_AVATAR_VERSION}, {27, LV_AVATAR_CITIZEN}, {31, LV_AVATAR_PRIVILEGE}, {1, LV_PLUGIN_STRING}};
// Source and target each get a type, an id and a position, followed by style, colour and
// definition.
constexpr VarAttr kLaserBeamWorld[] = {{331, LV_LASER_BEAM_SOURCE_TYPE}, {332, LV_LASER_BEAM_SOURCE_ID}, {333, LV_LASER_BEAM_SOURCE_X}, {334, LV_LASER_BEAM_SOURCE_Y}, {335, LV_LASER_BEAM_SOURCE_Z}, {336, LV_LASER_BEAM_TARGET_TYPE}, {337, LV_LASER_BEAM_TARGET_ID}, {338, LV_LASER_BEAM_TARGET_X}, {339, LV_LASER_BEAM_TARGET_Y}, {340, LV_LASER_BEAM_TARGET_Z}, {341, LV_LASER_BEAM_STYLE}, {342, LV_LASER_BEAM_COLOR}, {343, LV_LASER_BEAM_DEFINITION}};
// Only stores LV_CITRIGHT_TYPES, which OnWorldDisconnect resets to 0.
constexpr VarAttr kReply215Universe[] = {{377, LV_CITRIGHT_TYPES}};
}  // namespace

// Rows are read by HandlePlain as: type, connection kind, reason flag, object flag, variables,
// event and callback, where -1 means none. Every row raises at most one of event or callback, and
// every callback row also reads the reason, so callbacks get this message's reason. Types 112,
// 118, 127, 128 and 131 have separate universe and world rows.
const PlainRow kPlainRows[] = {
    {5, K::kWorld, true, false, kAddressWorld, -1, LV_CALLBACK_ADDRESS},  // MSG_ADDRESS
    {8, K::kWorld, true, false, {}, -1, LV_CALLBACK_ATTRIBUTES_RESET},  // MSG_ATTRIBUTES_RESET
    {9, K::kWorld, false, false, kAvatarAddWorld, LV_EVENT_AVATAR_ADD, -1},  // MSG_AVATAR_ADD
    {10, K::kWorld, false, false, kAvatarChangeWorld, LV_EVENT_AVATAR_CHANGE, -1},  // MSG_AVATAR_CHANGE
    {11, K::kWorld, false, false, kAvatarClickWorld, LV_EVENT_AVATAR_CLICK, -1},  // MSG_AVATAR_CLICK
    {12, K::kWorld, false, false, kAvatarDeleteWorld, LV_EVENT_AVATAR_DELETE, -1},  // MSG_AVATAR_DELETE
    {14, K::kUniverse, false, false, kBotgramUniverse, LV_EVENT_BOTGRAM, -1},  // MSG_BOTGRAM
    {15, K::kUniverse, true, false, {}, -1, LV_CALLBACK_BOTGRAM_RESULT},  // MSG_BOTGRAM_RESULT
    {19, K::kWorld, true, false, kCellNextWorld, -1, LV_CALLBACK_CELL_RESULT},  // MSG_CELL_NEXT
    {22, K::kUniverse, true, false, kCitizenInfoUniverse, -1, LV_CALLBACK_CITIZEN_ATTRIBUTES},  // MSG_CITIZEN_INFO
    {29, K::kUniverse, true, false, kCitizenResultUniverse, -1, LV_CALLBACK_CITIZEN_RESULT},  // MSG_CITIZEN_RESULT
    {30, K::kWorld, false, false, kConsoleMessageWorld, LV_EVENT_CONSOLE_MESSAGE, -1},  // MSG_CONSOLE_MESSAGE
    {31, K::kUniverse, true, false, {}, -1, LV_CALLBACK_RESERVED_27},  // MSG_REPLY_31
    {34, K::kUniverse, false, false, kContactStateUniverse, LV_EVENT_CONTACT_STATE, -1},  // MSG_CONTACT_STATE
    {40, K::kUniverse, true, false, kLicenseInfoUniverse, -1, LV_CALLBACK_LICENSE_ATTRIBUTES},  // MSG_LICENSE_INFO
    {46, K::kUniverse, true, false, kLicenseResultUniverse, -1, LV_CALLBACK_LICENSE_RESULT},  // MSG_LICENSE_RESULT
    {48, K::kWorld, false, false, kSayWorld, LV_EVENT_CHAT, -1},  // MSG_SAY
    {51, K::kWorld, false, true, kObjectClickWorld, LV_EVENT_OBJECT_CLICK, -1},  // MSG_OBJECT_CLICK
    {53, K::kWorld, true, false, {}, -1, LV_CALLBACK_DELETE_ALL_OBJECTS},  // MSG_DELETE_ALL_OBJECTS
    {55, K::kWorld, true, false, kObjectResultWorld, -1, LV_CALLBACK_OBJECT_RESULT},  // MSG_OBJECT_RESULT
    {56, K::kWorld, false, false, kObjectSelectWorld, LV_EVENT_OBJECT_SELECT, -1},  // MSG_OBJECT_SELECT
    {61, K::kWorld, true, false, {}, -1, LV_CALLBACK_RELOAD_REGISTRY},  // MSG_RELOAD_REGISTRY
    {62, K::kWorld, true, false, kAdminLoginWorld, -1, LV_CALLBACK_ADMIN},  // MSG_ADMIN_LOGIN
    {67, K::kWorld, false, false, kAdminWorldDeleteWorld, LV_EVENT_ADMIN_WORLD_DELETE, -1},  // MSG_ADMIN_WORLD_DELETE
    {68, K::kWorld, false, false, kAdminWorldListWorld, LV_EVENT_ADMIN_WORLD_INFO, -1},  // MSG_ADMIN_WORLD_LIST
    {69, K::kWorld, true, false, kAdminWorldListEndWorld, -1, LV_CALLBACK_ADMIN_WORLD_LIST},  // MSG_ADMIN_WORLD_LIST_END
    {70, K::kWorld, true, false, kAdminWorldResultWorld, -1, LV_CALLBACK_ADMIN_WORLD_RESULT},  // MSG_ADMIN_WORLD_RESULT
    {78, K::kUniverse, true, false, {}, -1, LV_CALLBACK_RESERVED_28},  // MSG_REPLY_78
    {79, K::kWorld, false, false, kTeleportWorld, LV_EVENT_TELEPORT, -1},  // MSG_TELEPORT
    {80, K::kWorld, false, false, kTerrainBeginWorld, LV_EVENT_TERRAIN_BEGIN, -1},  // MSG_TERRAIN_BEGIN
    {81, K::kWorld, false, false, kTerrainChangedWorld, LV_EVENT_TERRAIN_CHANGED, -1},  // MSG_TERRAIN_CHANGED
    {83, K::kWorld, true, false, {}, -1, LV_CALLBACK_TERRAIN_DELETE_ALL},  // MSG_TERRAIN_DELETE_ALL
    {84, K::kWorld, false, false, kTerrainEndWorld, LV_EVENT_TERRAIN_END, -1},  // MSG_TERRAIN_END
    {85, K::kWorld, true, false, {}, -1, LV_CALLBACK_TERRAIN_LOAD_NODE},  // MSG_TERRAIN_LOAD_NODE
    {86, K::kWorld, true, false, kTerrainNextWorld, -1, LV_CALLBACK_TERRAIN_NEXT_RESULT},  // MSG_TERRAIN_NEXT
    {88, K::kWorld, true, false, {}, -1, LV_CALLBACK_TERRAIN_SET},  // MSG_TERRAIN_SET
    {89, K::kWorld, false, false, kToolbarClickWorld, LV_EVENT_TOOLBAR_CLICK, -1},  // MSG_TOOLBAR_CLICK
    {90, K::kWorld, false, false, kUrlWorld, LV_EVENT_URL, -1},  // MSG_URL
    {91, K::kWorld, false, false, kUrlClickWorld, LV_EVENT_URL_CLICK, -1},  // MSG_URL_CLICK
    {92, K::kUniverse, false, false, kUserListUniverse, LV_EVENT_USER_INFO, -1},  // MSG_USER_LIST
    {93, K::kUniverse, true, false, kUserListEndUniverse, -1, LV_CALLBACK_USER_LIST},  // MSG_USER_LIST_END
    {96, K::kUniverse, false, false, kWorldListUniverse, LV_EVENT_WORLD_INFO, -1},  // MSG_WORLD_LIST
    {97, K::kUniverse, true, false, kWorldListEndUniverse, -1, LV_CALLBACK_WORLD_LIST},  // MSG_WORLD_LIST_END
    {103, K::kUniverse, false, false, kJoinUniverse, LV_EVENT_JOIN, -1},  // MSG_JOIN
    {104, K::kUniverse, true, false, kJoinReplyUniverse, -1, LV_CALLBACK_JOIN},  // MSG_JOIN_REPLY
    {105, K::kUniverse, false, false, kSendFileUniverse, LV_EVENT_SEND_FILE, -1},  // MSG_SEND_FILE
    {106, K::kUniverse, true, false, {}, -1, LV_CALLBACK_RESERVED_10},  // MSG_REPLY_106
    {107, K::kWorld, false, false, kNoiseWorld, LV_EVENT_NOISE, -1},  // MSG_NOISE
    {109, K::kWorld, false, false, kCameraSetWorld, LV_EVENT_CAMERA, -1},  // MSG_CAMERA_SET
    {110, K::kWorld, false, false, kBotmenuWorld, LV_EVENT_BOTMENU, -1},  // MSG_BOTMENU
    {111, K::kWorld, true, false, {}, -1, LV_CALLBACK_BOTMENU_RESULT},  // MSG_BOTMENU_RESULT
    {112, K::kUniverse, true, false, kEjectionUniverse, -1, LV_CALLBACK_UNIVERSE_EJECTION},  // MSG_EJECTION
    {112, K::kWorld, true, false, kEjectionWorld, -1, LV_CALLBACK_WORLD_EJECTION},  // MSG_EJECTION
    {118, K::kUniverse, true, false, kEjectionResultUniverse, -1, LV_CALLBACK_UNIVERSE_EJECTION_RESULT},  // MSG_EJECTION_RESULT
    {118, K::kWorld, true, false, kEjectionResultWorld, -1, LV_CALLBACK_WORLD_EJECTION_RESULT},  // MSG_EJECTION_RESULT
    {120, K::kWorld, false, true, kObjectBumpWorld, LV_EVENT_OBJECT_BUMP, -1},  // MSG_OBJECT_BUMP
    {127, K::kUniverse, false, false, kCavDefinitionChangeUniverse, LV_EVENT_CAV_DEFINITION_CHANGE, -1},  // MSG_CAV_DEFINITION_CHANGE
    {127, K::kWorld, false, false, kCavDefinitionChangeWorld, LV_EVENT_WORLD_CAV_DEFINITION_CHANGE, -1},  // MSG_CAV_DEFINITION_CHANGE
    {128, K::kUniverse, true, false, kCavUniverse, -1, LV_CALLBACK_CAV},  // MSG_CAV
    {128, K::kWorld, true, false, kCavWorld, -1, LV_CALLBACK_WORLD_CAV},  // MSG_CAV
    {131, K::kUniverse, true, false, kCavResultUniverse, -1, LV_CALLBACK_CAV_RESULT},  // MSG_CAV_RESULT
    {131, K::kWorld, true, false, kCavResultWorld, -1, LV_CALLBACK_WORLD_CAV_RESULT},  // MSG_CAV_RESULT
    {144, K::kWorld, false, false, kEntityAddWorld, LV_EVENT_ENTITY_ADD, -1},  // MSG_ENTITY_ADD
    {145, K::kWorld, false, false, kEntityDeleteWorld, LV_EVENT_ENTITY_DELETE, -1},  // MSG_ENTITY_DELETE
    {146, K::kWorld, false, false, kMoverSetPositionWorld, LV_EVENT_ENTITY_CHANGE, -1},  // MSG_MOVER_SET_POSITION
    {148, K::kWorld, false, false, kMoverRiderAddWorld, LV_EVENT_ENTITY_RIDER_ADD, -1},  // MSG_MOVER_RIDER_ADD
    {149, K::kWorld, false, false, kMoverRiderDeleteWorld, LV_EVENT_ENTITY_RIDER_DELETE, -1},  // MSG_MOVER_RIDER_DELETE
    {150, K::kWorld, false, false, kMoverRiderChangeWorld, LV_EVENT_ENTITY_RIDER_CHANGE, -1},  // MSG_MOVER_RIDER_CHANGE
    {151, K::kWorld, false, true, kMoverLinksWorld, LV_EVENT_ENTITY_LINKS, -1},  // MSG_MOVER_LINKS
    {159, K::kWorld, false, false, kAvatarReloadWorld, LV_EVENT_AVATAR_RELOAD, -1},  // MSG_AVATAR_RELOAD
    {160, K::kWorld, false, false, kWorldInstanceSetWorld, -1, -1},  // MSG_WORLD_INSTANCE_SET
    {161, K::kWorld, true, false, kWorldInstanceGetWorld, -1, LV_CALLBACK_WORLD_INSTANCE},  // MSG_WORLD_INSTANCE_GET
    {164, K::kWorld, false, false, kHudCreateWorld, LV_EVENT_HUD_CREATE, -1},  // MSG_HUD_CREATE
    {165, K::kWorld, false, false, kHudClickWorld, LV_EVENT_HUD_CLICK, -1},  // MSG_HUD_CLICK
    {166, K::kWorld, false, false, kHudDestroyWorld, LV_EVENT_HUD_DESTROY, -1},  // MSG_HUD_DESTROY
    {167, K::kWorld, false, false, kHudClearWorld, LV_EVENT_HUD_CLEAR, -1},  // MSG_HUD_CLEAR
    {168, K::kWorld, true, false, kHudResultWorld, -1, LV_CALLBACK_HUD_RESULT},  // MSG_HUD_RESULT
    {169, K::kWorld, true, false, kAvatarLocationWorld, -1, LV_CALLBACK_AVATAR_LOCATION},  // MSG_AVATAR_LOCATION
    {170, K::kWorld, true, true, {}, -1, LV_CALLBACK_OBJECT_QUERY},  // MSG_OBJECT_QUERY
    {183, K::kWorld, false, false, kLaserBeamWorld, LV_EVENT_LASER_BEAM, -1},  // MSG_LASER_BEAM
    {215, K::kUniverse, false, false, kReply215Universe, -1, -1},  // MSG_REPLY_215
};
// Derived from the array size, so adding a row needs no other change; PlainIndex reads the rows
// once, at the first lookup.
const size_t kPlainRowCount = sizeof kPlainRows / sizeof kPlainRows[0];

}  // namespace lv
