/*
 * Copies attribute values into packets only when the stored type matches, so a mismatched
 * attribute sends 0 or an empty string, and a bool counts as an integer. The finishers return 0 at
 * once when the callback is set; otherwise they block on the world or universe reply. TakeChatSlot
 * keeps a per-window chat count.
 */
#include "ops/request.h"

namespace lv {

namespace {
bool IsIntLike(int attribute) {
  int type = CAttributeStore::Type(attribute);
  return type == LV_TYPE_INT || type == LV_TYPE_BOOL;
}
}  // namespace

void AddIntAttribute(CLVPacket &packet, uint16_t id, const CLVSDK &instance, int attribute) {
  packet.AddInt(id, IsIntLike(attribute) ? instance.attributes.Int(attribute) : 0);
}

void AddByteAttribute(CLVPacket &packet, uint16_t id, const CLVSDK &instance, int attribute) {
  // The value is cut to its low 8 bits, so 300 is sent as 44.
  packet.AddByte(id, static_cast<uint8_t>(IsIntLike(attribute) ? instance.attributes.Int(attribute) : 0));
}

void AddStringAttribute(CLVPacket &packet, uint16_t id, const CLVSDK &instance, int attribute) {
  int type = CAttributeStore::Type(attribute);
  const char *text = type == LV_TYPE_STRING || type == LV_TYPE_TEXT ? instance.attributes.String(attribute) : nullptr;
  packet.AddString(id, text ? text : "");
}

bool IsCaretaker(const CLVSDK &instance) {
  return instance.attributes.Int(LV_WORLD_CARETAKER_CAPABILITY) != 0;
}

int FinishWorldReply(CLVSDK &instance, CSessionEngine &engine, int callback, int replyType) {
  if (instance.callbacks[callback] != nullptr) return 0;
  int rc = engine.WaitWorld(replyType);
  return rc != 0 ? rc : engine.WorldReason();
}

int FinishUniverseReply(CLVSDK &instance, CSessionEngine &engine, int callback, int replyType) {
  if (instance.callbacks[callback] != nullptr) return 0;
  int rc = engine.WaitUniverse(replyType);
  return rc != 0 ? rc : engine.UniverseReason();
}

bool TakeChatSlot(uint64_t &windowStart, uint16_t &count) {
  uint64_t now = TickMs();
  // A new window opens when over 1000 ms have passed or the clock went back. After 100 lines in
  // one window, further lines are refused: with a start of 5000, a count of 100 and now at 5900,
  // the result is false.
  if (now > windowStart + 1000 || now < windowStart) {
    windowStart = now;
    count = 1;
    return true;
  }
  if (count >= 100) return false;
  if (count++ == 0) windowStart = now;
  return true;
}

}  // namespace lv
