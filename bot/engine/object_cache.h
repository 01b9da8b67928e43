// The engine's side of the object cache: when to query (entering a world,
// moving to another sector, after a world reconnection), the library's cell
// and object messages, clicks and selects of objects handed to the
// dictionary, and the Property page's status.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "objects/map_model.h"
#include "objects/property.h"

namespace corvane {

class CObjectCache : public CEngineComponent, private CLVPropertyObserver {
 public:
  explicit CObjectCache(CRobot& robot);
  const char* Name() const override { return "object cache"; }

  void Reset() override;
  void OnStarted() override;
  void OnStopped() override;
  void OnWorldDisconnect() override;
  void OnWorldAttributes() override;
  void OnBotMoved(bool enteredWorld) override;

  CLVProperty& Property() { return property_; }
  const CLVProperty& Property() const { return property_; }
  CLVMap& Map() { return map_; }
  // "objects"/"active" is on and the cache is complete: lookups that act on
  // objects are served.
  bool Ready() const;
  // Empties the cache and queries again, around the bot or the whole world.
  void StartQuery();
  // Runs whenever a query or the world walk completes.
  void OnComplete(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  // Sends the changes one after the other; a change the library refuses at
  // once is reported like one the world refused. The number sent.
  int SendChanges(const std::vector<std::pair<CLVObject, CLVObject>>& changes);
  // The result of an add or delete the library refused at once.
  void Refused(int reason);

  // The library's messages.
  void OnCellBegin();
  void OnCellObject();
  void OnCellEnd();
  void OnObjectAdd();
  void OnObjectDelete();
  void OnQueryResult(int reason);
  void OnCellResult(int reason);
  void OnObjectClick(bool select);

 private:
  void PropertyStatus(const std::string& text) override;
  void PropertyComplete() override;
  void PropertyUpdated() override;
  bool Active() const;

  CLVMap map_;  // outlives the cache, which fills it
  CLVProperty property_;
  bool reconnecting_ = false;  // the world connection was lost since the last entry
  std::vector<std::function<void()>> listeners_;
};

}  // namespace corvane
