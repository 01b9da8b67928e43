// Initialisation, instances and the small utilities of the frame.
#include <arpa/inet.h>
#include <zlib.h>

#include <cstring>

#include "api/instance.h"
#include "api/library.h"
#include "api/random.h"
#include "api/string_rings.h"
#include "lv.h"
#include "net/tcp.h"

namespace lv {
namespace {

// Rejects a build outside LV_BUILD_MINIMUM..LV_BUILD before taking the lock. It then resets the
// library: it releases every instance, restarts the tick base so lv_tick counts from this call,
// clears the library-wide handler slots and reseeds the shared generator. `initialised` is cleared
// first and set last, so an exception partway through, which Guarded turns into a return code,
// leaves the library uninitialised.
int Initialise(int build) {
  if (build < LV_BUILD_MINIMUM || build > LV_BUILD) return LV_RC_VERSION_MISMATCH;
  ApiLock lock;
  LibraryState &s = State();
  ReleaseAllInstances();
  s.initialised = false;
  s.callerBuild = 0;
  ResetTimeBase();
  s.events.fill(nullptr);
  s.callbacks.fill(nullptr);
  SeedSharedGenerator();
  s.callerBuild = build;
  s.current = nullptr;
  s.initialised = true;
  return 0;
}

// Any port outside 1..65535, including 0 and negatives, becomes LV_DEFAULT_PORT; for example 70000
// gives the default, while 6670 is kept.
int NormalisePort(int port) { return port < 1 || port > 65535 ? LV_DEFAULT_PORT : port; }

}  // namespace

// Creation shared by lv_create_resolved and the test seam. `connect` false
// skips the universe connection.
CLVSDK *AddInstance() {
  LibraryState &s = State();
  // Destroyed instances are swept only outside a wait pass; during a pass they stay listed, so the
  // pass's own iteration over the list is not disturbed.
  if (!s.inWait) ReleaseDestroyedInstances();
  auto *instance = new CLVSDK();
  instance->callerBuild = s.callerBuild;
  instance->CopyGlobalHandlers();
  // The new instance goes to the end of the list with the library's handlers and caller build, and
  // becomes current.
  s.instances.push_back(instance);
  s.current = instance;
  return instance;
}

void AbandonInstance(CLVSDK *instance, CLVSDK *previous) {
  // Both pointers are checked against the list because a handler run during the connect may
  // already have released either; they are only compared here, and the open DispatchScope keeps
  // released ones from being freed.
  LibraryState &s = State();
  if (IsListed(instance)) instance->MarkDestroyed();
  s.current = IsListed(previous) ? previous : nullptr;
}

int CreateInstance(uint32_t address, int port, lv_handle *out, bool connect, const std::string &host = {}) {
  ApiLock lock;
  LibraryState &s = State();
  if (!s.initialised) return LV_RC_NOT_INITIALIZED;
  port = NormalisePort(port);

  // Remembered so that a failed creation can make the earlier current instance current again.
  CLVSDK *previous = s.current;
  CLVSDK *instance = AddInstance();
  DispatchScope pin;  // handlers run while the universe greets

  int rc = 0;
  if (connect) {
    // The connect is asynchronous exactly when the new instance inherited a create callback; in
    // that mode a failure to even start is reported to the callback at once, with the same code
    // that is returned.
    bool async = instance->callbacks[LV_CALLBACK_CREATE] != nullptr;
    rc = instance->Session()->ConnectUniverse(address, port, async, host);
    if (rc != 0) {
      instance->universeReason = LV_RC_CONNECTION_LOST;
      if (async) instance->RaiseCallback(LV_CALLBACK_CREATE, rc);
    }
  }
  // A handler may have terminated the library or destroyed the instance.
  if (rc == 0 && (!IsListed(instance) || instance->destroyed)) rc = LV_RC_NO_INSTANCE;
  // A failed instance is marked destroyed rather than released, so it stays listed until a later
  // creation or release sweeps it.
  if (rc != 0) {
    AbandonInstance(instance, previous);
    return rc;
  }
  // The handle is written only on success, and `out` may be null.
  if (out) *out = instance->Handle();
  // Tells the wait pass running further up the stack that the instance list grew while it ran.
  if (s.inWait) s.createdDuringWait = true;
  return 0;
}

}  // namespace lv

using namespace lv;

extern "C" {

LV_API int lv_sdk_build(void) { return LV_BUILD; }

LV_API int lv_init(int build) {
  // Any exception escaping the body, such as std::bad_alloc, becomes LV_RC_OUT_OF_MEMORY.
  return Guarded(LV_RC_OUT_OF_MEMORY, [&] { return Initialise(build); });
}

LV_API int lv_init_bind(int build, uint32_t address) {
  // Stored atomically without the lock, and kept even when lv_init then rejects the build.
  g_bindAddress.store(address);
  return lv_init(build);
}

LV_API void lv_term(void) {
  Guarded(0, [] {
    ApiLock lock;
    LibraryState &s = State();
    // This is the same release that lv_init performs, without re-initialising. Called from a
    // handler, it also flags the running pass; releases made during a dispatch are parked rather
    // than freed.
    ReleaseAllInstances();
    s.initialised = false;
    s.callerBuild = 0;
    if (s.inWait) s.terminatedDuringPass = true;
    return 0;
  });
}

LV_API int lv_create_resolved(uint32_t address, int port, lv_handle *instance) {
  return Guarded(LV_RC_OUT_OF_MEMORY, [&] { return CreateInstance(address, port, instance, true); });
}

// The caller holds the lock and has checked initialisation.
static int CreateByUtf8Host(const char *name, int port, lv_handle *instance) {
  // A null or empty host means the default universe host.
  if (name == nullptr || *name == '\0') name = LV_DEFAULT_UNIVERSE_HOST;
  uint32_t address = 0;
  // Through a proxy a name goes to the proxy, which resolves it: the caller
  // may have no name service of its own.
  if (State().proxy.kind != ProxyKind::kNone) {
    in_addr literal{};
    if (inet_pton(AF_INET, name, &literal) == 1) address = literal.s_addr;
    return CreateInstance(address, port, instance, true, address != 0 ? std::string() : std::string(name));
  }
  // Without a proxy, the name is resolved here, and only to IPv4.
  if (!ResolveIPv4(name, &address)) return LV_RC_CANT_RESOLVE_UNIVERSE_HOST;
  return CreateInstance(address, port, instance, true);
}

LV_API int lv_create(const char *host, int port, lv_handle *instance) {
  return Guarded(LV_RC_OUT_OF_MEMORY, [&] {
    ApiLock lock;
    if (!State().initialised) return static_cast<int>(LV_RC_NOT_INITIALIZED);
    // NarrowArgToUtf8 converts from the caller's code page into a per-thread ring buffer. The
    // pointer is used at once, before further conversions can reuse that slot.
    return CreateByUtf8Host(NarrowArgToUtf8(host), port, instance);
  });
}

LV_API int lv_createW(const char16_t *host, int port, lv_handle *instance) {
  return Guarded(LV_RC_OUT_OF_MEMORY, [&] {
    ApiLock lock;
    if (!State().initialised) return static_cast<int>(LV_RC_NOT_INITIALIZED);
    // A null wide host stays null, so the default host applies.
    return CreateByUtf8Host(host ? WideToUtf8Ring(host) : nullptr, port, instance);
  });
}

LV_API int lv_destroy(void) {
  return Guarded(LV_RC_OUT_OF_MEMORY, [] {
    ApiLock lock;
    LibraryState &s = State();
    if (!s.initialised) return static_cast<int>(LV_RC_NOT_INITIALIZED);
    // Only marks the instance; freeing waits for a sweep. The newest instance that is not
    // destroyed, found by scanning from the end of the list, becomes current, or none.
    CLVSDK *doomed = s.current;
    if (doomed == nullptr || !IsListed(doomed)) {
      s.current = nullptr;
      return static_cast<int>(LV_RC_NO_INSTANCE);
    }
    doomed->MarkDestroyed();
    s.current = nullptr;
    for (auto it = s.instances.rbegin(); it != s.instances.rend(); ++it)
      if (!(*it)->destroyed) {
        s.current = *it;
        break;
      }
    return 0;
  });
}

LV_API lv_handle lv_instance(void) {
  return Guarded<lv_handle>(nullptr, [] {
    ApiLock lock;
    LibraryState &s = State();
    return s.initialised && s.current ? s.current->Handle() : nullptr;
  });
}

LV_API int lv_instance_set(lv_handle handle) {
  return Guarded(LV_RC_OUT_OF_MEMORY, [&] {
    ApiLock lock;
    LibraryState &s = State();
    if (!s.initialised) return static_cast<int>(LV_RC_NOT_INITIALIZED);
    // A null handle clears the current instance and counts as success.
    if (handle == nullptr) {
      s.current = nullptr;
      return 0;
    }
    // FromHandle is only a cast; the list check turns a handle that is not listed into
    // LV_RC_NO_INSTANCE before it is used.
    CLVSDK *instance = CLVSDK::FromHandle(handle);
    if (!IsListed(instance)) return static_cast<int>(LV_RC_NO_INSTANCE);
    s.current = instance;
    return 0;
  });
}

LV_API void *lv_user_data(void) {
  ApiLock lock;
  const LibraryState &s = State();
  return s.initialised && s.current ? s.current->userData : nullptr;
}

LV_API int lv_user_data_set(void *data) {
  ApiLock lock;
  LibraryState &s = State();
  if (!s.initialised) return LV_RC_NOT_INITIALIZED;
  if (!s.current) return LV_RC_NO_INSTANCE;
  s.current->userData = data;
  return 0;
}

LV_API int lv_session(void) {
  ApiLock lock;
  const LibraryState &s = State();
  // Reads 0 unless the current instance is logged in.
  if (!s.initialised || !s.current || !s.current->loggedIn) return 0;
  return s.current->session;
}

// Counts from the last ResetTimeBase, which lv_init performs, or from library load before any
// init.
LV_API uint64_t lv_tick(void) { return TickMs(); }

// Reverses the four bytes on every call, e.g. 0x01020304 becomes 0x04030201.
LV_API uint32_t lv_ntohl(uint32_t value) { return __builtin_bswap32(value); }

LV_API int lv_zip(void *dest, unsigned long *dest_len, const void *source, unsigned long source_len) {
  ApiLock lock;
  if (State().instances.empty()) return LV_RC_NO_INSTANCE;
  // On entry, *dest_len is the capacity of dest; on success it becomes the compressed size, and on
  // failure it is left unchanged. At least one instance must exist, although none is touched.
  if (!dest || !dest_len || !source || source_len == 0) return LV_RC_ZIP_OFFSET + LV_RC_INVALID_ARGUMENT;
  uLongf produced = *dest_len;
  int rc = compress2(static_cast<Bytef *>(dest), &produced, static_cast<const Bytef *>(source), source_len, 9);
  // zlib codes are shifted by LV_RC_ZIP_OFFSET, e.g. Z_BUF_ERROR (-5) for too small a dest returns
  // LV_RC_ZIP_OFFSET - 5.
  if (rc != Z_OK) return LV_RC_ZIP_OFFSET + rc;
  *dest_len = produced;
  return 0;
}

LV_API int lv_unzip(void *dest, unsigned long *dest_len, const void *source, unsigned long source_len) {
  ApiLock lock;
  if (State().instances.empty()) return LV_RC_NO_INSTANCE;
  if (!dest || !dest_len || !source || source_len == 0) return LV_RC_ZIP_OFFSET + LV_RC_INVALID_ARGUMENT;
  uLongf produced = *dest_len;
  // dest must hold the whole decompressed result; otherwise zlib fails and no partial size is
  // reported.
  int rc = uncompress(static_cast<Bytef *>(dest), &produced, static_cast<const Bytef *>(source), source_len);
  if (rc != Z_OK) return LV_RC_ZIP_OFFSET + rc;
  *dest_len = produced;
  return 0;
}

// The hold marker is a flag, not a count: pair each acquire with one release.
static thread_local bool t_holdsLock = false;

LV_API void lv_thread_lock_aquire(void) {
  // The mutex is recursive, so repeated acquires from one thread nest. The flag records only one
  // hold, so the first release unlocks once and later releases do nothing.
  GlobalLock().lock();
  t_holdsLock = true;
}

LV_API void lv_thread_lock_release(void) {
  // A thread that holds no hold through this pair returns without touching the mutex.
  if (!t_holdsLock) return;
  t_holdsLock = false;
  GlobalLock().unlock();
}

LV_API int lv_debug_callback_set(lv_debug_fn hook) {
  // Instances copy the hook when they are created, so existing ones keep the hook they had.
  g_debugHook.store(hook);
  return 0;
}

LV_API int lv_connection(void) { return g_connectionValue.load(); }

LV_API int lv_connection_set(int value) {
  g_connectionValue.store(value);
  return 0;
}

LV_API int lv_connection_state(void) { return 0; }
LV_API int lv_contact_add(int) { return 0; }
LV_API void lv_login_timeout_set(int) {}

}  // extern "C"
