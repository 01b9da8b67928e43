// The world settings schedule: world settings applied at times of day.
#pragma once

#include <cstdint>
#include <string>

#include "config/ini_base.h"
#include "config/wlist.h"

// One of an entry's three cloud layers; its fields are stored under keys cl1 to cl3 followed by a
// suffix.
struct CCloudLayer {
  std::string texture;
  std::string mask;
  float tile = 0;
  float speedX = 0;
  float speedZ = 0;
  std::int32_t opacity = 0;
};

// Colours hold red in the lowest byte, then green, then blue. Each set* flag
// says whether the values it covers are applied when the entry is due.
struct CWorldSetMember : CWListLink<CWorldSetMember> {
  std::string backdrop;
  std::string welcome;
  std::string ground;
  // Sort orders entries by this value: 390 is 06:30 and sorts before 1200, which is 20:00. Equal
  // times keep their loaded order because the sort is stable.
  std::int32_t time = 0;  // minutes after 00:00
  std::int32_t setBackdrop = 0;
  std::int32_t setFogColor = 0;
  std::int32_t setWelcome = 0;
  std::int32_t setGround = 0;
  std::int32_t setAmbient = 0;
  std::int32_t setDirected = 0;
  std::int32_t setLightDir = 0;
  std::int32_t setFog = 0;
  std::int32_t ambientColor = 0;
  // Colour example: 0x0000FF is pure red and 0xFF0000 is pure blue.
  std::int32_t directedColor = 0;
  float lightX = 0, lightY = 0, lightZ = 0;
  std::int32_t fogEnabled = 0;
  std::int32_t fogMin = 0;
  std::int32_t fogMax = 0;
  std::string name;
  std::string skybox;
  std::int32_t setSkybox = 0;
  std::int32_t fogColor = 0;
  std::int32_t setSkyColors = 0;
  std::int32_t skyNorth = 0, skySouth = 0, skyEast = 0, skyWest = 0, skyTop = 0, skyBottom = 0;
  std::int32_t setClouds = 0;
  // Layer index 0 is stored with the cl1 keys and index 2 with the cl3 keys.
  CCloudLayer clouds[3];
  std::int32_t setWater = 0;
  std::string waterTexture;
  std::string waterMask;
  std::string waterBottomTexture;
  std::string waterBottomMask;
  std::int32_t waterOpacity = 0;
  std::int32_t waterColor = 0;
  float waterLevel = 0;
  float waterSurfaceMove = 0;
  float waterWaveMove = 0;
  float waterSpeed = 0;
  std::int32_t waterEnabled = 0;
  std::int32_t underwaterVisibility = 0;
  std::int32_t setLighting = 0;
  std::string lightTexture;
  std::string lightMask;
  std::int32_t lightSourceSize = 0;
  std::int32_t lightInFront = 0;
  std::int32_t lightGlow = 0;
  float terrainAmbient = 0;
  float terrainDiffuse = 0;
};

// Calls visit(key, field) for every stored field, in the order of the file.
template <class Member, class Visit>
void VisitWorldSetFields(Member& m, Visit&& visit) {
  // Member is deduced const when Save passes a const entry and non-const for Load, so one key list
  // drives both directions; a renamed key leaves values stored under the old key unread.
  visit("pd", m.backdrop);
  visit("sp", m.setBackdrop);
  visit("sc", m.setFogColor);
  visit("sm", m.setWelcome);
  visit("msg", m.welcome);
  // The visit order, not the declaration order, sets where a field is written: fogColor is
  // declared far below but is written right after the welcome text.
  visit("col", m.fogColor);
  visit("tm", m.time);
  visit("sg", m.setGround);
  visit("gr", m.ground);
  visit("sa", m.setAmbient);
  visit("sd", m.setDirected);
  visit("sl", m.setLightDir);
  visit("sf", m.setFog);
  visit("ac", m.ambientColor);
  visit("dc", m.directedColor);
  visit("dx", m.lightX);
  visit("dy", m.lightY);
  visit("dz", m.lightZ);
  visit("fg", m.fogEnabled);
  visit("fmn", m.fogMin);
  visit("fmx", m.fogMax);
  visit("nm", m.name);
  visit("ss", m.setSkybox);
  visit("sk", m.skybox);
  visit("ssc", m.setSkyColors);
  visit("snc", m.skyNorth);
  visit("ssoc", m.skySouth);
  visit("sec", m.skyEast);
  visit("swc", m.skyWest);
  visit("stc", m.skyTop);
  visit("sbc", m.skyBottom);
  visit("scl", m.setClouds);
  // There is one row per layer, and the columns follow the CCloudLayer fields in the order the
  // loop below visits them.
  static constexpr const char* kCloudKeys[3][6] = {
      {"cl1texture", "cl1mask", "cl1t", "cl1sx", "cl1sz", "cl1o"},
      {"cl2texture", "cl2mask", "cl2t", "cl2sx", "cl2sz", "cl2o"},
      {"cl3texture", "cl3mask", "cl3t", "cl3sx", "cl3sz", "cl3o"},
  };
  // Three layers of six fields each give eighteen keys, written after "scl".
  for (int layer = 0; layer < 3; ++layer) {
    auto& c = m.clouds[layer];
    visit(kCloudKeys[layer][0], c.texture);
    visit(kCloudKeys[layer][1], c.mask);
    visit(kCloudKeys[layer][2], c.tile);
    visit(kCloudKeys[layer][3], c.speedX);
    visit(kCloudKeys[layer][4], c.speedZ);
    visit(kCloudKeys[layer][5], c.opacity);
  }
  visit("watertexture", m.waterTexture);
  visit("watermask", m.waterMask);
  visit("waterbottexture", m.waterBottomTexture);
  visit("waterbotmask", m.waterBottomMask);
  visit("sw", m.setWater);
  visit("wo", m.waterOpacity);
  visit("wc", m.waterColor);
  visit("wl", m.waterLevel);
  visit("wsm", m.waterSurfaceMove);
  visit("wwm", m.waterWaveMove);
  visit("ws", m.waterSpeed);
  visit("we", m.waterEnabled);
  visit("wv", m.underwaterVisibility);
  visit("setl", m.setLighting);
  visit("lighttexture", m.lightTexture);
  visit("lightmask", m.lightMask);
  visit("lds", m.lightSourceSize);
  visit("ldf", m.lightInFront);
  visit("ldb", m.lightGlow);
  visit("ta", m.terrainAmbient);
  visit("td", m.terrainDiffuse);
}

// A section-backed list of schedule entries; Load and CopyFrom leave it sorted, while Add appends
// at the tail without sorting.
class CWorldSetList : public CIniBase {
 public:
  explicit CWorldSetList(std::string section = "worldsettingslist");
  CWorldSetList(const CWorldSetList& other);  // working copy, empty section
  CWorldSetList& operator=(const CWorldSetList& other);

  void Save() override;
  // Loads and sorts by time.
  void Load() override;
  std::string GetName() const override { return "worldsetlist"; }

  CWList<CWorldSetMember>& List() { return list_; }
  const CWList<CWorldSetMember>& List() const { return list_; }
  int Count() const { return list_.Count(); }

  // Appends a copy at the tail; the list stays unsorted until Sort is called, so an entry with an
  // earlier time can follow later ones.
  CWorldSetMember* Add(const CWorldSetMember& entry);
  // Copies every entry, then sorts.
  void CopyFrom(const CWorldSetList& other);
  // Orders by time and forgets the entry applied last.
  void Sort();

  // The entry applied last by the schedule, if any.
  CWorldSetMember* lastApplied = nullptr;

 private:
  // Owns the entries; lastApplied, when set, points into this list and is reset by Sort, and
  // therefore by Load and CopyFrom.
  CWList<CWorldSetMember> list_;
};
