/*
 * Moves world rights and world settings between the lv library's attributes and the engine's own
 * records. One walk over the setting groups, VisitSettingGroups, is shared by two visitors:
 * ReadVisitor marks every group and copies each attribute into the entry, and WriteVisitor sets in
 * the library only the attributes of the groups whose flag is set. Read fills the rights and
 * settings and must run before CurrentSettings reports anything. WriteWorldSettings pushes a
 * schedule entry's groups back through the same walk, so both directions always cover the same
 * attributes in the same order.
 */
#include "engine/world_attributes.h"

#include "lv.h"

namespace corvane {

namespace {

// Indexed by an action kind's offset from ActionKind::kBotRights, so the action kinds from
// kBotRights on must follow this order.
constexpr int kRightsAttributes[CWorldAttributes::kRightsCount] = {
    LV_WORLD_BOTS_RIGHT,  LV_WORLD_EMINENT_DOMAIN_RIGHT, LV_WORLD_ENTER_RIGHT,
    LV_WORLD_BUILD_RIGHT, LV_WORLD_SPEAK_RIGHT,          LV_WORLD_EJECT_RIGHT,
    LV_WORLD_PUBLIC_SPEAKER_RIGHT, LV_WORLD_SPECIAL_OBJECTS_RIGHT,
};

// The red attribute of a colour; green and blue follow it.
struct ColourAttributes {
  int red;
};

// The groups of a schedule entry in the order they are applied, each with
// the attributes it covers. The visitor decides per group whether its
// fields are visited (Group) and what a field visit does.
template <class Member, class Visitor>
void VisitSettingGroups(Member& m, Visitor& v) {
  if (v.Group(m.setBackdrop)) v.Text(LV_WORLD_BACKDROP, m.backdrop);
  if (v.Group(m.setGround)) v.Text(LV_WORLD_GROUND, m.ground);
  // A colour passes only its red attribute; the visitors reach green and blue as the next two
  // attribute numbers.
  if (v.Group(m.setFogColor)) v.Colour(ColourAttributes{LV_WORLD_FOG_RED}, m.fogColor);
  if (v.Group(m.setWelcome)) v.Text(LV_WORLD_WELCOME_MESSAGE, m.welcome);
  if (v.Group(m.setAmbient)) v.Colour(ColourAttributes{LV_WORLD_AMBIENT_LIGHT_RED}, m.ambientColor);
  if (v.Group(m.setDirected)) v.Colour(ColourAttributes{LV_WORLD_LIGHT_RED}, m.directedColor);
  if (v.Group(m.setLightDir)) {
    v.Float(LV_WORLD_LIGHT_X, m.lightX);
    v.Float(LV_WORLD_LIGHT_Y, m.lightY);
    v.Float(LV_WORLD_LIGHT_Z, m.lightZ);
  }
  if (v.Group(m.setFog)) {
    v.Bool(LV_WORLD_FOG_ENABLED, m.fogEnabled);
    v.Int(LV_WORLD_FOG_MINUMUM, m.fogMin);
    v.Int(LV_WORLD_FOG_MAXIMUM, m.fogMax);
  }
  if (v.Group(m.setSkybox)) v.Text(LV_WORLD_SKYBOX, m.skybox);
  if (v.Group(m.setSkyColors)) {
    v.Colour(ColourAttributes{LV_WORLD_SKY_NORTH_RED}, m.skyNorth);
    v.Colour(ColourAttributes{LV_WORLD_SKY_SOUTH_RED}, m.skySouth);
    v.Colour(ColourAttributes{LV_WORLD_SKY_EAST_RED}, m.skyEast);
    v.Colour(ColourAttributes{LV_WORLD_SKY_WEST_RED}, m.skyWest);
    v.Colour(ColourAttributes{LV_WORLD_SKY_TOP_RED}, m.skyTop);
    v.Colour(ColourAttributes{LV_WORLD_SKY_BOTTOM_RED}, m.skyBottom);
  }
  if (v.Group(m.setClouds)) {
    // Each layer's six attributes follow the previous layer's.
    constexpr int kLayerStride = LV_WORLD_CLOUDS_LAYER2_TEXTURE - LV_WORLD_CLOUDS_LAYER1_TEXTURE;
    // Layer 1 uses offset 0, layer 2 one stride and layer 3 two strides, which holds only if the
    // three layers are spaced evenly.
    for (int layer = 0; layer < 3; ++layer) {
      auto& c = m.clouds[layer];
      const int offset = layer * kLayerStride;
      v.Text(LV_WORLD_CLOUDS_LAYER1_TEXTURE + offset, c.texture);
      v.Text(LV_WORLD_CLOUDS_LAYER1_MASK + offset, c.mask);
      v.Float(LV_WORLD_CLOUDS_LAYER1_TILE + offset, c.tile);
      v.Float(LV_WORLD_CLOUDS_LAYER1_SPEED_X + offset, c.speedX);
      v.Float(LV_WORLD_CLOUDS_LAYER1_SPEED_Z + offset, c.speedZ);
      v.Int(LV_WORLD_CLOUDS_LAYER1_OPACITY + offset, c.opacity);
    }
  }
  if (v.Group(m.setWater)) {
    v.Text(LV_WORLD_WATER_TEXTURE, m.waterTexture);
    v.Text(LV_WORLD_WATER_MASK, m.waterMask);
    v.Text(LV_WORLD_WATER_BOTTOM_TEXTURE, m.waterBottomTexture);
    v.Text(LV_WORLD_WATER_BOTTOM_MASK, m.waterBottomMask);
    v.Int(LV_WORLD_WATER_OPACITY, m.waterOpacity);
    v.Colour(ColourAttributes{LV_WORLD_WATER_RED}, m.waterColor);
    v.Float(LV_WORLD_WATER_LEVEL, m.waterLevel);
    v.Float(LV_WORLD_WATER_SURFACE_MOVE, m.waterSurfaceMove);
    v.Float(LV_WORLD_WATER_WAVE_MOVE, m.waterWaveMove);
    v.Float(LV_WORLD_WATER_SPEED, m.waterSpeed);
    v.Bool(LV_WORLD_WATER_ENABLED, m.waterEnabled);
    v.Int(LV_WORLD_WATER_VISIBILITY, m.underwaterVisibility);
  }
  if (v.Group(m.setLighting)) {
    v.Text(LV_WORLD_LIGHT_TEXTURE, m.lightTexture);
    v.Text(LV_WORLD_LIGHT_MASK, m.lightMask);
    v.Int(LV_WORLD_LIGHT_DRAW_SIZE, m.lightSourceSize);
    v.Bool(LV_WORLD_LIGHT_DRAW_FRONT, m.lightInFront);
    v.Bool(LV_WORLD_LIGHT_DRAW_BRIGHT, m.lightGlow);
    v.Float(LV_WORLD_TERRAIN_AMBIENT, m.terrainAmbient);
    v.Float(LV_WORLD_TERRAIN_DIFFUSE, m.terrainDiffuse);
  }
}

// Library to entry: every group, every flag set.
struct ReadVisitor {
  bool Group(std::int32_t& flag) {
    // Reading covers every group and sets its flag, so an entry filled here writes back all
    // groups.
    flag = 1;
    return true;
  }
  void Text(int attribute, std::string& field) {
    const char* text = lv_string(attribute);
    // A null string from the library is stored as empty.
    field = text ? text : "";
  }
  void Int(int attribute, std::int32_t& field) { field = lv_int(attribute); }
  void Bool(int attribute, std::int32_t& field) { field = lv_bool(attribute) ? 1 : 0; }
  // The library's value is narrowed to float.
  void Float(int attribute, float& field) { field = static_cast<float>(lv_float(attribute)); }
  void Colour(ColourAttributes a, std::int32_t& field) {
    // Each channel is cut to its low byte before packing.
    std::uint32_t red = static_cast<std::uint32_t>(lv_int(a.red)) & 0xFF;
    std::uint32_t green = static_cast<std::uint32_t>(lv_int(a.red + 1)) & 0xFF;
    std::uint32_t blue = static_cast<std::uint32_t>(lv_int(a.red + 2)) & 0xFF;
    // Red takes bits 0 to 7, green 8 to 15 and blue 16 to 23: red 255, green 128 and blue 0 pack
    // to 0x0080FF.
    field = static_cast<std::int32_t>(red | green << 8 | blue << 16);
  }
};

// Entry to library: only the groups whose flag is set.
struct WriteVisitor {
  // A group with a zero flag is skipped entirely, so its attributes keep whatever the library
  // already holds.
  bool Group(const std::int32_t& flag) const { return flag != 0; }
  void Text(int attribute, const std::string& field) const {
    lv_string_set(attribute, field.c_str());
  }
  void Int(int attribute, std::int32_t field) const { lv_int_set(attribute, field); }
  void Bool(int attribute, std::int32_t field) const { lv_bool_set(attribute, field != 0 ? 1 : 0); }
  void Float(int attribute, float field) const { lv_float_set(attribute, field); }
  void Colour(ColourAttributes a, std::int32_t field) const {
    // Unpacks the same layout ReadVisitor builds, red in the low byte.
    std::uint32_t rgb = static_cast<std::uint32_t>(field);
    lv_int_set(a.red, static_cast<int>(rgb & 0xFF));
    lv_int_set(a.red + 1, static_cast<int>(rgb >> 8 & 0xFF));
    lv_int_set(a.red + 2, static_cast<int>(rgb >> 16 & 0xFF));
  }
};

}  // namespace

void CWorldAttributes::Read() {
  for (int i = 0; i < kRightsCount; ++i) {
    const char* text = lv_string(kRightsAttributes[i]);
    // Rights are stored as text, empty when the library returns null.
    rights_[static_cast<std::size_t>(i)] = text ? text : "";
  }
  ReadVisitor reader;
  VisitSettingGroups(settings_, reader);
  read_ = true;
}

const std::string& CWorldAttributes::RightsOf(ActionKind action) const {
  static const std::string kNone;
  int index = static_cast<int>(action) - static_cast<int>(ActionKind::kBotRights);
  // Action kinds outside the rights range get an empty string rather than an out-of-range index.
  if (index < 0 || index >= kRightsCount) return kNone;
  return rights_[static_cast<std::size_t>(index)];
}

bool CWorldAttributes::CurrentSettings(CWorldSetMember& entry) const {
  // Until Read has run, settings_ holds no world data and the entry is left untouched.
  if (!read_) return false;
  // The entry's own name and time are saved because the whole entry is overwritten by the
  // assignment that follows.
  std::string name = std::move(entry.name);
  std::int32_t time = entry.time;
  // Every group flag arrives set, as ReadVisitor left them.
  entry = settings_;
  entry.name = std::move(name);
  entry.time = time;
  return true;
}

void WriteWorldSettings(const CWorldSetMember& entry) {
  const WriteVisitor writer;
  // A const visitor works here because VisitSettingGroups takes both the entry and the visitor by
  // template reference.
  VisitSettingGroups(entry, writer);
}

}  // namespace corvane
