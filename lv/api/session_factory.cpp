/*
 * An installed non-empty factory makes sessions; otherwise the network factory does. Installing
 * takes the global lock, which creation also holds.
 */
#include "api/library.h"
#include "api/session_port.h"

namespace lv {
namespace {
SessionFactory &Override() {
  static auto *factory = new SessionFactory();
  return *factory;
}
}  // namespace

void SetSessionFactory(SessionFactory factory) {
  ApiLock lock;
  Override() = std::move(factory);
}

std::unique_ptr<ISession> MakeSession(CLVSDK &instance) {
  const SessionFactory &factory = Override();
  return factory ? factory(instance) : MakeNetworkSession(instance);
}

}  // namespace lv
