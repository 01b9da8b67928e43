// Content blocks of zones, particle emitters, movers and cameras: the
// encoders that build LV_OBJECT_DATA from plain arguments and the accessors
// that hand the current object's block back. Blocks are little-endian and
// packed; the library never reads one after building it.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "api/instance.h"
#include "api/library.h"
#include "lv.h"

using namespace lv;

namespace {

// Values stored in LV_OBJECT_TYPE. Each accessor returns a block only when the stored type equals
// its own.
constexpr int kZoneType = 2;
constexpr int kParticlesType = 3;
constexpr int kMoverType = 4;
constexpr int kCameraType = 5;

// Written into the version byte of every layout.
constexpr uint8_t kFormatVersion = 1;
// Checked against the computed size before any block is allocated, so an oversized block is never
// built.
constexpr size_t kMaxBlock = 4094;
constexpr size_t kShortTextLimit = 16;  // texts whose readers keep 16 bytes
constexpr size_t kByteLengthLimit = 255;  // what a one-byte length field holds

// Fixed part of each layout; the tail of texts starts there and one closing
// zero byte follows it.
constexpr size_t kZoneHead = 50;
constexpr size_t kParticlesHead = 202;
constexpr size_t kMoverHead = 41;
constexpr size_t kCameraHead = 20;

// Null counts as empty, so a null text and "" produce identical blocks. Lengths never include a
// terminator.
size_t Measure(const char *text) { return text ? std::strlen(text) : 0; }

// A zero-filled block with little-endian writers at fixed offsets and a
// cursor for the tail.
class Block {
 public:
  // Every byte starts at zero, so unwritten fields and the closing byte after the texts stay zero.
  // The tail cursor starts at the head size.
  Block(size_t size, size_t head) : bytes_(size, 0), tail_(head) {}

  // Keeps only the low 8 bits of v.
  void U8(size_t at, uint32_t v) { bytes_[at] = static_cast<uint8_t>(v); }
  // The writers compose low byte first: U32(0, 0x11223344) stores 44 33 22 11 at offsets 0 to 3.
  void U16(size_t at, uint32_t v) {
    U8(at, v);
    U8(at + 1, v >> 8);
  }
  void U32(size_t at, uint32_t v) {
    U16(at, v);
    U16(at + 2, v >> 16);
  }
  void I32(size_t at, int32_t v) { U32(at, static_cast<uint32_t>(v)); }
  void F32(size_t at, float v) {
    // memcpy copies the float's bit pattern so it can be stored with the integer writer.
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(at, bits);
  }
  void Append(const void *data, size_t length) {
    // Returning early keeps a null pointer with length 0 away from memcpy. There is no bounds
    // check here. Each encoder sizes its block as head plus every tail length plus one, so the
    // tail stops one byte before the end.
    if (length == 0) return;
    std::memcpy(bytes_.data() + tail_, data, length);
    tail_ += length;
  }
  void AppendText(const char *text) { Append(text, Measure(text)); }

  const uint8_t *data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
  size_t tail_;
};

// Values carried by the small enumerated fields: an unknown value falls back.
uint32_t Choice(int value, int highest, int fallback) {
  // Negative values and values above highest both fall back. For example, Choice(5, 2, 0) gives 0,
  // Choice(-1, 3, 2) gives 2 and Choice(1, 2, 0) gives 1.
  return value >= 0 && value <= highest ? static_cast<uint32_t>(value) : static_cast<uint32_t>(fallback);
}

// 444 and 445, else 0 with the current instance.
int Current(CLVSDK *&instance) {
  // Reads shared state without locking; both callers take ApiLock before calling it.
  const LibraryState &s = State();
  if (!s.initialised) return LV_RC_NOT_INITIALIZED;
  if (s.current == nullptr) return LV_RC_NO_INSTANCE;
  instance = s.current;
  return 0;
}

// The shared shape of the encoders: checks, then `fill` builds the block,
// then the type and the block are stored together. `fill` returns 301 when
// an argument cannot be written; nothing is stored then.
template <typename Fill>
int Encode(int type, Fill &&fill) noexcept {
  // LV_RC_OUT_OF_MEMORY is Guarded's fallback code. The lock covers the instance lookup, the build
  // and both stores.
  return Guarded(LV_RC_OUT_OF_MEMORY, [&]() -> int {
    ApiLock lock;
    CLVSDK *instance = nullptr;
    if (int rc = Current(instance)) return rc;
    std::unique_ptr<Block> block;
    // block is dereferenced only after fill returns 0, and each encoder returns 0 only after it
    // has created the block.
    if (int rc = fill(block)) return rc;
    // Within 4094 bytes the data attribute cannot refuse the block.
    if (int rc = instance->attributes.StoreData(LV_OBJECT_DATA, block->data(), block->size())) return rc;
    // The type is stored only after the data has been stored, so a refused data store leaves
    // LV_OBJECT_TYPE unchanged.
    instance->attributes.StoreInt(LV_OBJECT_TYPE, type);
    return 0;
  });
}

bool AnyLongerThan(size_t limit, std::initializer_list<size_t> lengths) {
  // An empty list yields false. A length equal to the limit passes.
  for (size_t n : lengths) {
    if (n > limit) return true;
  }
  return false;
}

const void *Access(int type, int *length) noexcept {
  return Guarded<const void *>(nullptr, [&]() -> const void * {
    ApiLock lock;
    CLVSDK *instance = nullptr;
    // With no current instance, the call returns null before touching *length.
    if (Current(instance) != 0) return nullptr;
    if (length) *length = 0;
    // A type mismatch returns null with length 0. For example, lv_object_zone after
    // lv_object_camera_set gives null.
    if (instance->attributes.Int(LV_OBJECT_TYPE) != type) return nullptr;
    uint32_t size = 0;
    const uint8_t *data = instance->attributes.Data(LV_OBJECT_DATA, &size);
    if (data == nullptr || size == 0) return nullptr;
    if (length) *length = static_cast<int>(size);
    return data;
  });
}

}  // namespace

extern "C" {

LV_API int lv_object_zone_set(float size_x, float size_y, float size_z, int shape, int priority, float gravity,
                              float fog_distance, int flags, int color, int fog_minimum, int fog_maximum,
                              const char *footstep, const char *ambient, const char *camera, const char *target,
                              const char *voip, const char *name) {
  // Six texts follow the head in argument order. footstep and ambient have 16-bit length fields;
  // the other four have one-byte fields.
  return Encode(kZoneType, [&](std::unique_ptr<Block> &block) -> int {
    const size_t l1 = Measure(footstep), l2 = Measure(ambient), l3 = Measure(camera), l4 = Measure(target),
                 l5 = Measure(voip), l6 = Measure(name);
    // The final +1 is the closing zero byte. For example, footstep of 10, name of 5 and all other
    // texts empty give 50 + 15 + 1 = 66 bytes.
    const size_t size = kZoneHead + l1 + l2 + l3 + l4 + l5 + l6 + 1;
    if (size > kMaxBlock) return LV_RC_OBJECT_TYPE_INVALID;
    // The four one-byte length fields cap their texts at 255. footstep and ambient are bounded
    // only by the block size.
    if (AnyLongerThan(kByteLengthLimit, {l3, l4, l5, l6})) return LV_RC_OBJECT_TYPE_INVALID;
    block = std::make_unique<Block>(size, kZoneHead);
    Block &b = *block;
    b.F32(0, size_x);
    b.F32(4, size_y);
    b.F32(8, size_z);
    b.U8(12, kFormatVersion);
    // Shapes 0 to 2 pass; anything else is stored as 0.
    b.U8(13, Choice(shape, 2, 0));
    // Only the low byte of priority survives, as with every U8 and U16 write of an int.
    b.U8(14, static_cast<uint32_t>(priority));
    b.F32(15, gravity);
    b.F32(19, fog_distance);
    b.U16(23, static_cast<uint32_t>(flags));
    b.I32(25, color);
    b.U16(29, static_cast<uint32_t>(fog_minimum));
    b.U16(31, static_cast<uint32_t>(fog_maximum));
    b.U16(33, static_cast<uint32_t>(l1));
    b.U16(35, static_cast<uint32_t>(l2));
    b.U8(37, static_cast<uint32_t>(l3));
    b.U8(38, static_cast<uint32_t>(l4));
    b.U8(39, static_cast<uint32_t>(l5));
    // The fixed fields end at offset 40, so bytes 41 to 49 stay zero and the texts begin at 50.
    b.U8(40, static_cast<uint32_t>(l6));
    for (const char *text : {footstep, ambient, camera, target, voip, name}) b.AppendText(text);
    return 0;
  });
}

LV_API int lv_object_particles_set(
    float volume_min_x, float volume_min_y, float volume_min_z, float volume_max_x, float volume_max_y,
    float volume_max_z, float speed_min_x, float speed_min_y, float speed_min_z, float speed_max_x,
    float speed_max_y, float speed_max_z, float accel_min_x, float accel_min_y, float accel_min_z,
    float accel_max_x, float accel_max_y, float accel_max_z, float angle_min_x, float angle_min_y,
    float angle_min_z, float angle_max_x, float angle_max_y, float angle_max_z, float spin_min_x,
    float spin_min_y, float spin_min_z, float spin_max_x, float spin_max_y, float spin_max_z, float size_min_x,
    float size_min_y, float size_min_z, float size_max_x, float size_max_y, float size_max_z, int release_min,
    int release_max, int release_size, int lifespan, int emitter_lifespan, int fade_in, int fade_out,
    int color_start, int color_end, float opacity, int render_style, int flags, int style, const char *asset_list,
    const char *name) {
  // Six groups of six floats, each a minimum x, y, z followed by a maximum x, y, z.
  const float groups[36] = {
      volume_min_x, volume_min_y, volume_min_z, volume_max_x, volume_max_y, volume_max_z,
      speed_min_x,  speed_min_y,  speed_min_z,  speed_max_x,  speed_max_y,  speed_max_z,
      accel_min_x,  accel_min_y,  accel_min_z,  accel_max_x,  accel_max_y,  accel_max_z,
      angle_min_x,  angle_min_y,  angle_min_z,  angle_max_x,  angle_max_y,  angle_max_z,
      spin_min_x,   spin_min_y,   spin_min_z,   spin_max_x,   spin_max_y,   spin_max_z,
      size_min_x,   size_min_y,   size_min_z,   size_max_x,   size_max_y,   size_max_z};
  return Encode(kParticlesType, [&](std::unique_ptr<Block> &block) -> int {
    const size_t l1 = Measure(asset_list), l2 = Measure(name);
    // For example, a 20-byte asset list and a 4-byte name give 202 + 24 + 1 = 227 bytes.
    const size_t size = kParticlesHead + l1 + l2 + 1;
    if (size > kMaxBlock) return LV_RC_OBJECT_TYPE_INVALID;
    // Only the name has a 16-byte limit. The asset list has a 16-bit length field and is bounded
    // by the block size.
    if (l2 > kShortTextLimit) return LV_RC_OBJECT_TYPE_INVALID;
    block = std::make_unique<Block>(size, kParticlesHead);
    Block &b = *block;
    // Group 1 stands before the version byte, groups 2 to 6 after it.
    for (size_t i = 0; i < 36; ++i) b.F32(i < 6 ? 4 * i : 1 + 4 * i, groups[i]);
    // Float offsets: i from 0 to 5 lands at 0 to 20 and i = 6 at 25. i = 35 lands at 141 and ends
    // at 144, which is why release_min starts at 145.
    b.U8(24, kFormatVersion);
    b.I32(145, release_min);
    b.I32(149, release_max);
    b.U16(153, static_cast<uint32_t>(release_size));
    b.I32(155, lifespan);
    b.I32(159, emitter_lifespan);
    b.I32(163, fade_in);
    b.I32(167, fade_out);
    b.I32(171, color_start);
    b.I32(175, color_end);
    b.F32(179, opacity);
    // render_style 0 to 2 passes, otherwise 0. style below passes 0 to 3, otherwise 2.
    b.U8(183, Choice(render_style, 2, 0));
    b.U16(184, static_cast<uint32_t>(flags));
    b.U8(186, Choice(style, 3, 2));
    b.U16(187, static_cast<uint32_t>(l1));
    // The name length is the last fixed field. Bytes 190 to 201 stay zero, and the texts start at
    // 202.
    b.U8(189, static_cast<uint32_t>(l2));
    b.AppendText(asset_list);
    b.AppendText(name);
    return 0;
  });
}

LV_API int lv_object_mover_set(int type, int flags, int locked_position, int locked_yaw, int locked_pitch,
                               int locked_roll, int glide_factor, int speed, int friction, int acceleration,
                               int shadow, int sound_volume, int reserved1, int reserved2, const char *name,
                               const char *seat_list, const char *sound, const char *waypoints_file,
                               int script_length, const void *script, const char *bump_name) {
  return Encode(kMoverType, [&](std::unique_ptr<Block> &block) -> int {
    // A negative length is rejected before the cast to size_t. A null script with length 0 is
    // accepted because Append skips zero lengths.
    if (script_length < 0 || (script_length > 0 && script == nullptr)) return LV_RC_OBJECT_TYPE_INVALID;
    const size_t l1 = Measure(name), l2 = Measure(seat_list), l3 = Measure(sound), l4 = Measure(waypoints_file),
                 l5 = Measure(bump_name), n = static_cast<size_t>(script_length);
    // The script bytes count toward the size like the texts. For example, a 10-byte name and a
    // 100-byte script give 41 + 110 + 1 = 152.
    const size_t size = kMoverHead + l1 + l2 + l3 + l4 + n + l5 + 1;
    if (size > kMaxBlock) return LV_RC_OBJECT_TYPE_INVALID;
    // name and bump_name are limited to 16 bytes. The three file texts below have one-byte length
    // fields, capped at 255.
    if (AnyLongerThan(kShortTextLimit, {l1, l5})) return LV_RC_OBJECT_TYPE_INVALID;
    if (AnyLongerThan(kByteLengthLimit, {l2, l3, l4})) return LV_RC_OBJECT_TYPE_INVALID;
    block = std::make_unique<Block>(size, kMoverHead);
    Block &b = *block;
    b.U8(0, kFormatVersion);
    b.U8(1, Choice(type, 2, 0));
    // Only the low 16 bits of flags are kept, but four bytes are written, so bytes 4 and 5 are
    // always zero.
    b.U32(2, static_cast<uint32_t>(flags) & 0xFFFF);
    b.U16(6, static_cast<uint32_t>(locked_position));
    b.U16(8, static_cast<uint32_t>(locked_yaw));
    b.U16(10, static_cast<uint32_t>(locked_pitch));
    b.U16(12, static_cast<uint32_t>(locked_roll));
    b.U16(14, static_cast<uint32_t>(glide_factor));
    const int bytes[7] = {speed, friction, acceleration, shadow, sound_volume, reserved1, reserved2};
    // Seven single bytes at offsets 16 to 22. Bytes 23 to 31 stay zero.
    for (size_t i = 0; i < 7; ++i) b.U8(16 + i, static_cast<uint32_t>(bytes[i]));
    b.U8(32, static_cast<uint32_t>(l1));
    b.U8(33, static_cast<uint32_t>(l2));
    b.U8(34, static_cast<uint32_t>(l3));
    b.U8(35, static_cast<uint32_t>(l4));
    // The size check keeps n under 4094, so the script length fits this 16-bit field.
    b.U16(36, static_cast<uint32_t>(n));
    b.U8(38, static_cast<uint32_t>(l5));
    // Tail order is name, seat list, sound, waypoints file, the raw script bytes, then bump_name.
    // The length fields at 32 to 38 follow the same order.
    b.AppendText(name);
    b.AppendText(seat_list);
    b.AppendText(sound);
    b.AppendText(waypoints_file);
    b.Append(script, n);
    b.AppendText(bump_name);
    return 0;
  });
}

LV_API int lv_object_camera_set(int flags, float zoom, const char *name) {
  return Encode(kCameraType, [&](std::unique_ptr<Block> &block) -> int {
    const size_t l1 = Measure(name);
    // The name has a 16-byte limit, so a camera block is at most 37 bytes.
    if (kCameraHead + l1 + 1 > kMaxBlock || l1 > kShortTextLimit) return LV_RC_OBJECT_TYPE_INVALID;
    block = std::make_unique<Block>(kCameraHead + l1 + 1, kCameraHead);
    Block &b = *block;
    b.U8(0, kFormatVersion);
    b.U16(1, static_cast<uint32_t>(flags));
    b.F32(3, zoom);
    // Bytes 8 to 19 stay zero, and the name starts at offset 20.
    b.U8(7, static_cast<uint32_t>(l1));
    b.AppendText(name);
    return 0;
  });
}

// Each accessor returns the stored bytes only when the current object's type matches; otherwise
// null.
LV_API const void *lv_object_zone(int *length) { return Access(kZoneType, length); }
LV_API const void *lv_object_particles(int *length) { return Access(kParticlesType, length); }
LV_API const void *lv_object_mover(int *length) { return Access(kMoverType, length); }
LV_API const void *lv_object_camera(int *length) { return Access(kCameraType, length); }

}  // extern "C"
