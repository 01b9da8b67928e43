// Login, world entry and leaving.
#include "ops/request.h"

using namespace lv;

extern "C" {

LV_API int lv_login(void) {
  return RunOperation([](CLVSDK &, CSessionEngine &engine) { return engine.Login(); });
}

// A null or empty world name turns the call into an exit. Otherwise a non-zero LV_ENTER_GLOBAL
// asks for global entry.
static int EnterUtf8(const char *world) {
  return RunOperation([&](CLVSDK &instance, CSessionEngine &engine) {
    if (world == nullptr || *world == '\0') return engine.Exit();
    return engine.Enter(world, instance.attributes.Int(LV_ENTER_GLOBAL) != 0);
  });
}

LV_API int lv_enter(const char *world) {
  // The lock spans both the argument conversion and the whole operation.
  ApiLock lock;
  return EnterUtf8(NarrowArgToUtf8(world));
}

LV_API int lv_enterW(const char16_t *world) {
  ApiLock lock;
  return EnterUtf8(world ? WideToUtf8Ring(world) : nullptr);
}

LV_API int lv_exit(void) {
  return RunOperation([](CLVSDK &, CSessionEngine &engine) { return engine.Exit(); });
}

}  // extern "C"
