// CIniData: every setting and list of the bot, loaded from "Corvane.ini" in
// the working directory when constructed and saved by the one-second tick
// whenever the change counter is set.
// There is one per process: its items enter the process-wide registry, and
// bulk loads and saves go over everything registered.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "config/bad_name_list.h"
#include "config/custom_data.h"
#include "config/dict_list.h"
#include "config/ini_base.h"
#include "config/ini_value.h"
#include "config/midi_list.h"
#include "config/world_set_list.h"

class CIniData {
 public:
  static constexpr const char* kFileName = "Corvane.ini";
  static constexpr const char* kPasswordVariable = "CORVANE_PRIVPW";
  static constexpr const char* kProxyPasswordVariable = "CORVANE_PROXYPW";

  // Whether the settings may be written back: a program that only looks
  // at them (a check of the file) never writes or tidies the directory.
  enum class Access { kReadWrite, kReadOnly };

  // Registers every setting and list and loads the settings file from the
  // directory (an empty directory means the current one, by relative name).
  explicit CIniData(const std::string& directory, IniErrorSink errorSink = {},
                    Access access = Access::kReadWrite);
  ~CIniData();  // saves once more, unless read-only
  CIniData(const CIniData&) = delete;
  CIniData& operator=(const CIniData&) = delete;

  // The process's current directory, or empty if it cannot be obtained.
  static std::string CurrentDirectory();

  const std::string& FilePath() const { return path_; }
  const std::string& MidiFilePath() const { return midiList.FilePath(); }

  void LoadAll();
  // Writes what the settings changed since the files were loaded or last
  // written into the files as they are now (the owner's edits stay; a value
  // both changed keeps the owner's, the bot's goes beside); false if the
  // settings or the midi list file could not be written (reported to the
  // error sink; the old files stay whole). Read-only settings write nothing
  // and report success.
  bool SaveAll();
  // The settings file changed since it was loaded by someone else than
  // this program (an owner's edit the settings in memory do not hold).
  // Safe from any thread: a window asks it while the engine runs.
  bool ChangedOutside() const;

  // Settings change counter: 0 when nothing is unsaved.
  int ChangeCounter() const { return changes_; }
  void AddChange() { ++changes_; }
  void SetChanged() { changes_ = 1; }
  // The tick's save: writes when the counter is set and clears it only when
  // the save succeeded, so a failed save is tried again at the next tick.
  // Of saves that keep failing only the first is reported, and then the
  // first that succeeds again.
  bool SaveIfChanged();

  // The privilege password for logging in: CORVANE_PRIVPW when set,
  // otherwise the stored "privpw". The stored setting is never changed by it.
  std::string LoginPrivilegePassword() const;
  // The proxy password: CORVANE_PROXYPW when set, otherwise the stored one.
  std::string ProxyPassword() const;
  // Names of the environment variables the calculator may read.
  const std::string& CalculatorEnvironment() const { return calcEnv.Get(); }

  // The members below are in registry order, which is the order of the
  // settings file.

  // login
  CIniString universe{"login", "universe", ""};
  CIniInt loginId{"login", "id", 0};
  CIniString privpw{"login", "privpw", ""};
  CIniString name{"login", "name", "Corvane"};
  CIniString location{"login", "location", "Beta 0n 0w 0a 0"};
  CIniInt avatar{"login", "avatar", 0};
  CIniInt autostart{"login", "autostart", 0};
  CIniInt hideToTray{"login", "hidetotray", 0};
  CIniInt globalMode{"login", "globalmode", 0};

  // proxy: "kind" is "none", "http" (HTTP CONNECT) or "socks5"
  CIniString proxyKind{"proxy", "kind", "none"};
  CIniString proxyHost{"proxy", "host", ""};
  CIniInt proxyPort{"proxy", "port", 0};
  CIniString proxyUser{"proxy", "user", ""};
  CIniString proxyPassword{"proxy", "password", ""};

  // announcement
  CIniString arrivalMsg{"announcement", "arrivalmsg", "Welcome %a to %w"};
  CIniString departureMsg{"announcement", "departuremsg", "%a just left."};
  CIniString ejectMsg{"announcement", "ejectmsg", "%a is being ejected due to %w rule violation"};
  CIniInt protBots{"announcement", "protbots", 0};
  CIniInt protPs{"announcement", "protps", 1};
  CIniInt announceBots{"announcement", "bots", 0};
  CIniInt ejectionLength{"announcement", "ejectionlength", 60};
  CIniInt rememberNames{"announcement", "remembernames", 0};
  CIniInt whisperAnc{"announcement", "whisperanc", 0};
  CIniInt whisperToOwner{"announcement", "whispertoowner", 0};
  CIniString ejectWarning{"announcement", "ejectwarning", "Please be polite, you risk ejection"};
  CIniInt numberWarn{"announcement", "numberwarn", 2};
  CIniInt clearWarn{"announcement", "clearwarn", 5};
  CIniInt noWarnings{"announcement", "nowarnings", 0};
  CIniInt notifyWarn{"announcement", "notifywarn", 0};
  CIniInt reportWhisper{"announcement", "reportwhisper", 0};
  CIniInt faceSpeaker{"announcement", "facespeaker", 1};

  // midi
  CIniString midiModel{"midi", "model", ""};
  CIniString midiDescr{"midi", "descr", ""};
  CIniString midiAction{"midi", "action", "create sound %s"};
  CIniMidiList midiList{"midinames"};
  CIniInt midiPlaySeq{"midi", "playseq", 0};
  CIniInt midiTime{"midi", "time", 300};
  CIniInt midiActive{"midi", "active", 1};
  CIniInt midiAllDescriptions{"midi", "alldescriptions", 0};
  CIniString midiAnnouncement{"midi", "announcement", ""};

  // dictionary and dictset
  CIniDictList dictList{"dictionary"};
  CIniInt respondToWhisper{"dictset", "respondtowhisper", 1};
  CIniInt whisperReply{"dictset", "whisperreply", 1};
  CIniString botOwner{"dictset", "bot owner", ""};
  CIniInt ignoreBots{"dictset", "ignorebots", 0};
  CIniString calcEnv{"dictset", "calcenv", ""};

  // ejection and badnames
  CIniInt floodLines{"ejection", "floodlines", 0};
  CIniInt floodSeconds{"ejection", "floodseconds", 0};
  CIniInt maxRepeat{"ejection", "maxrepeat", 0};
  CIniInt maxCaps{"ejection", "maxcaps", 0};
  CIniInt maxIdle{"ejection", "maxidle", 0};
  CBadNameList badNames{"badnames"};
  CIniInt noBadNamesAnnounce{"ejection", "nobadnamesannouce", 0};
  CIniInt allTourists{"ejection", "alltourists", 0};
  CIniInt secureArea{"ejection", "securearea", 0};
  CIniInt secureRadius{"ejection", "secureradius", 200};
  CIniString secureAccess{"ejection", "secureaccess", ""};
  CIniString secWarnMsg{"ejection", "secwarnmsg",
                        "Warning. Please do not proceed. You risk ejection."};
  CIniString secEjectMsg{"ejection", "secejectmsg", "Intruder detected. Ejecting %a"};
  CIniInt secWhisperEjectMsg{"ejection", "secwhisperejectmsg", 0};
  CIniInt secWhisperWarnMsg{"ejection", "secwhisperwarnmsg", 1};
  CIniInt secEjectFullArea{"ejection", "secejectfullarea", 0};
  CIniInt secWarnFullArea{"ejection", "secwarnfullarea", 1};
  CIniInt secWarnFullRadius{"ejection", "secwarnfullradius", 201};
  // The raid guard, the dry run and the keeper's audit log: this program's
  // own additions, all off by default so that older files behave as before.
  CIniInt raidArrivals{"ejection", "raidarrivals", 0};
  CIniInt raidSeconds{"ejection", "raidseconds", 0};
  CIniInt raidSame{"ejection", "raidsame", 0};
  CIniInt raidMinutes{"ejection", "raidminutes", 0};
  CIniInt raidTourists{"ejection", "raidtourists", 0};
  CIniString raidMsg{"ejection", "raidmsg", "The world is protected against a raid. Please behave."};
  CIniInt dryRun{"ejection", "dryrun", 0};

  // objects
  CIniInt objectsActive{"objects", "active", 1};
  CIniInt queryGlobally{"objects", "queryglobally", 0};

  // worldsettingslist and worldsettings
  CWorldSetList worldSetList{"worldsettingslist"};
  CIniInt timeBase{"worldsettings", "timebase", 1};
  CIniInt worldSetActive{"worldsettings", "active", 1};

  // errorlog
  CIniInt showMsgBox{"errorlog", "showmsgbox", 1};
  // This program's own: the size at which "corvane.log" and "keeper.log"
  // are renamed to ".1" and begun anew; below 1, no bound.
  CIniInt logMaxBytes{"errorlog", "logmaxbytes", 10 * 1024 * 1024};

  // CustomData: the remembered data and its store
  CDataList rememberedData;
  CIniCustomData customData{rememberedData, "CustomData"};

 private:
  // Saves and keeps count of the failures since the last success.
  bool Save(bool reportFailure);

  std::string path_;
  CIniFileState fileState_;
  mutable std::mutex fileStateMutex_;  // the window reads it, the engine writes it
  Access access_ = Access::kReadWrite;
  int changes_ = 0;
  int failedSaves_ = 0;
};
