// Scripted visitors: avatars the server plays itself, following the timed
// scripts of the configuration (arrive, move, say, whisper, leave), so a bot
// has someone to answer without a second client.
#pragma once

#include <cstdint>
#include <vector>

#include "config.h"

namespace lvs {

class Server;
class World;

class Visitors {
 public:
  Visitors(Server &server, std::vector<VisitorConfig> visitors);
  void Start(int64_t now_ms);
  // Runs every step that is due.
  void Run(int64_t now_ms);
  // When the next step is due (INT64_MAX: never).
  int64_t NextDue() const;

 private:
  struct Runner {
    VisitorConfig cfg;
    World *world = nullptr;
    int64_t cycle_start = 0;
    size_t next = 0;
    int32_t session = 0;
  };
  void Step(Runner &r, const ScriptStep &s);
  bool EnsurePresent(Runner &r);

  Server &server_;
  std::vector<Runner> runners_;
};

}  // namespace lvs
