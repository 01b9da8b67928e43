// The session an instance gets until the transport is in place: it cannot
// reach a universe, so a create fails as an unreachable server would.
#include "api/session_port.h"
#include "lv.h"

namespace lv {
namespace {
class COfflineSession final : public ISession {
 public:
  int ConnectUniverse(uint32_t, int, bool) override { return LV_RC_UNABLE_TO_CONNECT; }
  void Process() override {}
  void Close() override {}
  void InterestMaskChanged(uint32_t) override {}
};
}  // namespace

std::unique_ptr<ISession> MakeNetworkSession(CLVSDK &) { return std::make_unique<COfflineSession>(); }

}  // namespace lv
