// What an instance asks of the session engine that owns its connections.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace lv {

class CLVSDK;
class CWaitSet;

class ISession {
 public:
  virtual ~ISession() = default;
  // Opens the universe connection. With `async` (the create callback is set)
  // it returns as soon as the attempt has started and reports the outcome
  // later; otherwise it returns once the universe has greeted or failed.
  // `host`, when given, is the universe's name, which a proxy resolves.
  virtual int ConnectUniverse(uint32_t address, int port, bool async, const std::string &host) = 0;
  // One wait-pass step: timers, polling and dispatch of complete messages.
  virtual void Process() = 0;
  // Adds what the next pass waits for: the descriptors of the open
  // connections and the time of the nearest timer. A session that adds
  // nothing is processed when the wait ends for another reason.
  virtual void Watch(CWaitSet &) {}
  // Closes every connection and clears the stream buffers.
  virtual void Close() = 0;
  // The event interest mask changed; a connected world is told at once.
  virtual void InterestMaskChanged(uint32_t mask) = 0;
};

using SessionFactory = std::function<std::unique_ptr<ISession>(CLVSDK &)>;

// The factory of the network layer; tests may install their own.
std::unique_ptr<ISession> MakeNetworkSession(CLVSDK &instance);
void SetSessionFactory(SessionFactory factory);  // empty restores the network one
std::unique_ptr<ISession> MakeSession(CLVSDK &instance);

}  // namespace lv
