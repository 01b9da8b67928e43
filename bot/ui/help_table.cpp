/*
 * Maps control numbers to help page names for context help. HelpPageFor scans kPairs for the asked
 * control. When a number occurs more than once, Owns looks it up in kSharedOwners to pick the pair
 * whose page belongs to the asking dialog. A number found exactly once returns its page whatever
 * the dialog; anything else gets the no-help page. InitHelpPages registers the compiled help
 * resource once.
 */
#include "ui/help_table.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <QtGlobal>

// The pages live in a static library, where nothing would pull them in.
static void InitHelpResources() { Q_INIT_RESOURCE(help); }

namespace help {
namespace {

// Every control number and the page that explains it. Four numbers occur
// twice, once for each dialog that uses them (see kSharedOwners).
constexpr std::array<HelpPair, 206> kPairs{{
    {1031, "actioncombo.htm"},
    {1204, "actiondescstatic.htm"},
    {1167, "actionhelpedit.htm"},
    {1090, "activecheck.htm"},
    {1070, "addbutton.htm"},
    {1214, "advancectimebutton.htm"},
    {1114, "alldesccheck.htm"},
    {1089, "amblightcolorstatic.htm"},
    {1014, "annbotscheck.htm"},
    {1017, "arrivaledit.htm"},
    {1044, "autorescancheck.htm"},
    {1013, "autostartcheck.htm"},
    {1225, "avataredit.htm"},
    {1056, "badnameslist.htm"},
    {185, "botowneredit.htm"},
    {1196, "browser.htm"},
    {1191, "button2.htm"},
    {1088, "changeambientlighcolorcheck.htm"},
    {5, "changeamblightcolbutton.htm"},
    {4, "changebutton.htm"},
    {1081, "changecolorcheck.htm"},
    {1211, "changedirectedlighcolorcheck.htm"},
    {6, "changedirlightcolbutton.htm"},
    {1097, "changefogcheck.htm"},
    {1084, "changegroundcheck.htm"},
    {1080, "changejpgcheck.htm"},
    {1213, "changelightdircheck.htm"},
    {1082, "changewelcomecheck.htm"},
    {1182, "check1.htm"},
    {1232, "clearbutton.htm"},
    {1105, "clearwarnedit.htm"},
    {1083, "colorstatic.htm"},
    {1193, "dataaddbutton.htm"},
    {1195, "datadelbutton.htm"},
    {1030, "dataedit.htm"},
    {1032, "dataedit2.htm"},
    {1201, "dataedit3.htm"},
    {1231, "dataedit4.htm"},
    {1035, "dataedit5.htm"},
    {1202, "dataedit6.htm"},
    {1194, "dataeditbutton.htm"},
    {1192, "datalist.htm"},
    {1107, "dataname1.htm"},
    {1108, "dataname2.htm"},
    {1109, "dataname3.htm"},
    {1110, "dataname4.htm"},
    {1218, "dataname5.htm"},
    {1220, "dataname6.htm"},
    {1232, "debugbutton.htm"},
    {1072, "delbutton.htm"},
    {1018, "departureedit.htm"},
    {180, "dictaddbutton.htm"},
    {182, "dictdeletebutton.htm"},
    {181, "dicteditbutton.htm"},
    {179, "dictionarylist.htm"},
    {1178, "dictstatus.htm"},
    {1169, "dicttree.htm"},
    {1091, "dircolorstatic.htm"},
    {184, "downbutton.htm"},
    {1183, "edit1.htm"},
    {1184, "edit2.htm"},
    {1189, "edit4.htm"},
    {1071, "editbutton.htm"},
    {1019, "ejectedit.htm"},
    {1045, "ejectslider.htm"},
    {1111, "ejecttouristscheck.htm"},
    {1046, "ejlenstatic.htm"},
    {1175, "entrywhisperreplycheck.htm"},
    {1036, "errmsgboxcheck.htm"},
    {1034, "erroredit.htm"},
    {1112, "eventcombo.htm"},
    {1113, "eventrelstatic.htm"},
    {1223, "facespeakercheck.htm"},
    {1060, "floodlinesedit.htm"},
    {1061, "floodsecondsedit.htm"},
    {1177, "fogenabledcheck.htm"},
    {1099, "fogmaxedit.htm"},
    {1098, "fogminedit.htm"},
    {1216, "getallbutton.htm"},
    {1096, "getnewbutton.htm"},
    {1210, "groundedit.htm"},
    {1207, "houredit.htm"},
    {1163, "iconstatic.htm"},
    {1039, "ignorebotscheck.htm"},
    {1075, "jpgedit.htm"},
    {1093, "lightxedit.htm"},
    {1215, "lightyedit.htm"},
    {1095, "lightzedit.htm"},
    {1009, "locationedit.htm"},
    {1055, "logedit.htm"},
    {1006, "loginidedit.htm"},
    {1029, "loginpwedit.htm"},
    {1053, "matchcombo.htm"},
    {1064, "maxcapsedit.htm"},
    {1205, "maxidleedit.htm"},
    {1063, "maxrepeatedit.htm"},
    {1011, "midiactionedit.htm"},
    {1115, "midiactivecheck.htm"},
    {1007, "midiaddbutton.htm"},
    {1228, "midiancedit.htm"},
    {1224, "mididelbutton.htm"},
    {1010, "mididescedit.htm"},
    {1026, "midiedit.htm"},
    {1008, "midieditbutton.htm"},
    {1027, "midifilelist.htm"},
    {1005, "midimodeledit.htm"},
    {1117, "midispeakernumberstatic.htm"},
    {1092, "midistatus.htm"},
    {1227, "miditimeedit.htm"},
    {1116, "miditotalstatic.htm"},
    {1012, "midiupbutton.htm"},
    {1208, "minedit.htm"},
    {1180, "msgtext.htm"},
    {1226, "nameedit.htm"},
    {1219, "nonameejectannoucnecheck.htm"},
    {1104, "notifyownercheck.htm"},
    {1103, "nowarncheck.htm"},
    {1024, "numwarnedit.htm"},
    {1161, "objectlist.htm"},
    {1028, "phraseedit.htm"},
    {1173, "phraselist.htm"},
    {3, "picksettingsbutton.htm"},
    {3, "presetbutton.htm"},
    {1164, "propactivecheck.htm"},
    {1168, "propqueryglobally.htm"},
    {1159, "propmap.htm"},
    {1016, "protbotscheck.htm"},
    {1015, "protpscheck.htm"},
    {1085, "protradio.htm"},
    {1087, "protradio2.htm"},
    {1086, "protradio3.htm"},
    {1157, "query.htm"},
    {1185, "radio1.htm"},
    {1186, "radio2.htm"},
    {1187, "radio3.htm"},
    {1203, "randomseqradio.htm"},
    {1040, "randomseqradio2.htm"},
    {1165, "rangeoutstatic.htm"},
    {1230, "remembernamesscheck.htm"},
    {1119, "reportcheck.htm"},
    {1200, "reportwhispercheck.htm"},
    {186, "respondtowhispercheck.htm"},
    {1135, "richedit.htm"},
    {1141, "secactivecheck.htm"},
    {1149, "secejectmsgedit.htm"},
    {1145, "secfullareacheck.htm"},
    {1137, "secnamesedit.htm"},
    {1052, "secondsstatic.htm"},
    {1138, "secradiusedit.htm"},
    {1148, "secwarnfullareacheck.htm"},
    {1150, "secwarnmsgedit.htm"},
    {1139, "secwarnradiusedit.htm"},
    {1151, "secwhisperejectmsgcheck.htm"},
    {1152, "secwisperwarncheck.htm"},
    {1221, "selectedobjektstatus.htm"},
    {1032, "startbotbutton.htm"},
    {1130, "static10.htm"},
    {1131, "static11.htm"},
    {1132, "static12.htm"},
    {1133, "static13.htm"},
    {1142, "static14.htm"},
    {1143, "static15.htm"},
    {1144, "static16.htm"},
    {1146, "static17.htm"},
    {1147, "static18.htm"},
    {1153, "static19.htm"},
    {1154, "static20.htm"},
    {1123, "static5.htm"},
    {1124, "static6.htm"},
    {1127, "static7.htm"},
    {1128, "static8.htm"},
    {1129, "static9.htm"},
    {1125, "staticf1.htm"},
    {1126, "staticf2.htm"},
    {1134, "staticf3.htm"},
    {1217, "status.htm"},
    {1166, "statusedit.htm"},
    {1033, "stopbotbutton.htm"},
    {1062, "timebaseradio1.htm"},
    {1206, "timebaseradio2.htm"},
    {1051, "timeedit.htm"},
    {1094, "timelist.htm"},
    {1049, "timeradio.htm"},
    {1050, "timeradio2.htm"},
    {1209, "timestatic.htm"},
    {1229, "trayminimizecheck.htm"},
    {1222, "typeradio.htm"},
    {1194, "typeradio1.htm"},
    {1025, "universeedit.htm"},
    {183, "upbutton.htm"},
    {1023, "warnmsgedit.htm"},
    {1079, "welcomeedit.htm"},
    {1021, "whisperanccheck.htm"},
    {1038, "whisperreplycheck.htm"},
    {1022, "whisptoownercheck.htm"},
    {1069, "worldsetlist.htm"},
    {1245, "errorclearbutton.htm"},
    {1020, "globalmode.htm"},
    {1290, "raidarrivalsedit.htm"},
    {1291, "raidsecondsedit.htm"},
    {1292, "raidsameedit.htm"},
    {1293, "raidminutesedit.htm"},
    {1294, "raidtouristscheck.htm"},
    {1295, "raidmsgedit.htm"},
    {1296, "dryruncheck.htm"},
    {1297, "proxy.htm"},
}};

// Which dialogs own each page of a shared number.
struct SharedOwner {
  // Compared by content with a HelpPair's page in Owns, not by pointer.
  const char* page;
  // Up to five owning dialogs; the picksettingsbutton.htm entry uses all five.
  std::array<int, 5> dialogs;  // 0 fills the unused places
};
// Each entry names one page of a shared control number. A shared pair whose page had no entry here
// could never be chosen, because HelpPageFor returns early only on an owned pair and otherwise
// sees two matches.
constexpr std::array<SharedOwner, 8> kSharedOwners{{
    {"dataedit2.htm", {kDictEntryDialog}},
    {"startbotbutton.htm", {kLoginPage}},
    {"dataeditbutton.htm", {kDataPage}},
    {"typeradio1.htm", {kDataEditDialog}},
    {"clearbutton.htm", {kUserLogPage}},
    {"debugbutton.htm", {kLoginPage}},
    {"presetbutton.htm", {kDictEntryDialog}},
    {"picksettingsbutton.htm",
     {kWorldEditGeneral, kWorldEditSky, kWorldEditClouds, kWorldEditWater, kWorldEditLighting}},
}};

// The first entry with the page decides. A page without an entry is owned by no dialog, which
// holds for every unique number; HelpPageFor then falls back on its match count.
bool Owns(const char* page, int dialogId) {
  for (const SharedOwner& owner : kSharedOwners) {
    if (std::string_view(owner.page) != page) continue;
    // The dialogId test is needed because unused slots hold 0. Without it, a request made with
    // dialog 0 would match those fillers.
    return dialogId != 0 &&
           std::find(owner.dialogs.begin(), owner.dialogs.end(), dialogId) != owner.dialogs.end();
  }
  return false;
}

}  // namespace

// The function-local static runs the registration only on the first call, with initialisation made
// thread-safe by the language; later calls do nothing.
void InitHelpPages() {
  static const bool done = (InitHelpResources(), true);
  (void)done;
}

// A view over the constant table; nothing is copied.
std::span<const HelpPair> HelpTable() { return kPairs; }

// Example: control 1232 asked from kLoginPage (129). The clearbutton.htm pair comes first: found
// becomes 1 and Owns fails, since its owner is kUserLogPage. The debugbutton.htm pair makes found
// 2 and Owns succeeds, so debugbutton.htm is returned. From kUserLogPage the first pair returns at
// once; from any other dialog the loop ends with found 2 and the no-help page.
QString HelpPageFor(int dialogId, int controlId) {
  // The last matching pair, used only when exactly one pair matched.
  const HelpPair* only = nullptr;
  int found = 0;
  for (const HelpPair& pair : kPairs) {
    // Every pair is scanned: the table is not ordered by number, so the search cannot stop early.
    if (pair.control != controlId) continue;
    ++found;
    only = &pair;
    // A shared number answers only the dialog that owns the pair.
    if (Owns(pair.page, dialogId)) return QString::fromLatin1(pair.page);
  }
  // A unique number answers from any dialog. The found test also keeps only from being
  // dereferenced when nothing matched, for example control 0, which no pair has.
  if (found == 1) return QString::fromLatin1(only->page);
  return QString::fromLatin1(kNoHelpPage);
}

}  // namespace help
