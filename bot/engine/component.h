// A feature of the engine. CRobot owns the settings, the roster, the wait
// list and the library instance; everything else lives in components, each
// with only the state its feature needs. CRobot hands every event and every
// tick to its components in one fixed order, and each component registers
// the actions it performs in the action table.
//
// Events reach a component after CRobot has updated the roster, with the
// current avatar name (%a) already set. Handlers run inside the library's
// wait, so they must not wait themselves.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/action_kind.h"

struct CDictMember;

namespace corvane {

class CRobot;
struct CUserEntry;
struct CExpandContext;
struct StatusValues;

// One step of an execution as an action sees it.
struct CActionCall {
  const CDictMember& step;
  const std::string& trigger;
  std::int32_t session;  // of the avatar that caused the event
  std::int32_t mode;     // the execution mode of the chain
  std::int32_t modeIn;   // the mode Execute was called with (the chat type for chat)
};

// Performs one action; false stops the whole execution.
using ActionHandler = std::function<bool(const CActionCall&)>;

class CActionTable {
 public:
  void Register(ActionKind kind, ActionHandler handler) {
    handlers_[static_cast<std::size_t>(kind)] = std::move(handler);
  }
  // Unknown numbers and actions nobody performs do nothing and go on.
  bool Perform(std::int32_t action, const CActionCall& call) const {
    if (action < 0 || action >= kActionKindCount) return true;
    const ActionHandler& h = handlers_[static_cast<std::size_t>(action)];
    return h ? h(call) : true;
  }
  bool Has(ActionKind kind) const { return static_cast<bool>(handlers_[static_cast<std::size_t>(kind)]); }

 private:
  std::array<ActionHandler, kActionKindCount> handlers_{};
};

// What one second of work knows and builds.
struct CTick {
  std::int64_t now = 0;      // seconds since 1970
  bool running = false;      // the bot is logged in
  bool every31 = false;      // the 31-tick counter ran over this tick
  std::string status;        // the status line, built by the steps before it
};

// A chat line on its way through the components.
struct CChatLine {
  CUserEntry* speaker;   // null when the roster does not know the session
  std::string text;
  std::int32_t session;
  std::int32_t type;     // 0 said, 1 broadcast, 2 whispered
};

class CEngineComponent {
 public:
  explicit CEngineComponent(CRobot& robot) : robot_(robot) {}
  virtual ~CEngineComponent() = default;
  CEngineComponent(const CEngineComponent&) = delete;
  CEngineComponent& operator=(const CEngineComponent&) = delete;

  // A short name, for the tick order and diagnostics.
  virtual const char* Name() const = 0;
  virtual void RegisterActions(CActionTable&) {}

  // The state reset at construction and at every start.
  virtual void Reset() {}
  // After a successful login.
  virtual void OnStarted() {}
  // The instance is gone.
  virtual void OnStopped() {}
  // Nobody is in sight any more: stop, a change of world, a lost world.
  virtual void OnPresenceLost() {}
  // The engine moved the bot, into a world it has just entered or within
  // the same one; Position() and CurrentWorld() tell where.
  virtual void OnBotMoved(bool enteredWorld) {}

  virtual void OnAvatarAdd(CUserEntry&) {}
  // The arrival is greeted: after the keeper's checks of it, unless they
  // ejected it, or later once its citizen number is known (CKeeperNames).
  virtual void OnAvatarWelcome(CUserEntry&) {}
  virtual void OnAvatarChange(CUserEntry&) {}
  // `avatar` is null when the roster never knew the session; with
  // "remembernames" off it is already gone from the roster.
  virtual void OnAvatarDelete(const CUserEntry* avatar, std::int32_t session) {}
  // True when the line is dealt with and later components must not see it.
  virtual bool OnChat(CChatLine&) { return false; }
  virtual void OnAvatarClick(std::int32_t session, const std::string& clickedName) {}
  virtual void OnUniverseAttributes() {}
  // The universe connection was lost; the library reconnects by itself.
  virtual void OnUniverseDisconnect() {}
  virtual void OnWorldAttributes() {}
  virtual void OnWorldDisconnect() {}
  virtual void OnObjectResult(int reason) {}
  // The answer to lv_address.
  virtual void OnAddress(int reason) {}

  virtual void Tick(CTick&) {}

  // Placeholder values and status fields this component knows.
  virtual void FillContext(CExpandContext&) const {}
  virtual void FillStatus(StatusValues&) const {}

 protected:
  CRobot& robot_;
};

}  // namespace corvane
