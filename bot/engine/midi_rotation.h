// Midi rotation: the music of the world's midi objects (objects of the
// configured model and description) is rewritten from the midi list, in
// turn or at random, after each file's playing time; the change is
// announced and handed to the dictionary as "Next Midi".
//
// States: 0 off ("active" clear), 1 waiting (the object cache has not
// completed, no midi object was found, or there is no file to play: the
// next completion starts the rotation), 2 playing (a countdown to the next
// change).
//
// Without a file to play (an empty list, nothing given) no object is
// changed: the rotation never wipes the objects' actions.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/component.h"

class CIniData;
class CIniMidiList;
struct CMidiMember;

namespace corvane {

class CObjectCache;
struct CLVObject;

enum class MidiState : int { kOff = 0, kWaiting = 1, kPlaying = 2 };

// The model and, unless every description counts, the description equal
// the midi settings (without regard to case); never without a model.
bool IsMidiObject(const CIniData& ini, const CLVObject& object);

// The next entry of the list: in sequence the first not yet played in this
// round, at random any of them (`random` gives the draw); a new round starts
// when all have played. Marks the entry and remembers its time as the
// list's last playing time. Null for an empty list.
CMidiMember* ChooseNextMidi(CIniMidiList& list, bool atRandom,
                            const std::function<std::uint32_t()>& random);

class CMidiRotation : public CEngineComponent {
 public:
  CMidiRotation(CRobot& robot, CObjectCache& cache);
  const char* Name() const override { return "midi"; }
  void RegisterActions(CActionTable& table) override;

  void Reset() override;
  void OnStarted() override;
  void OnStopped() override;
  // Counts down; at the end of the file's time the next one goes on.
  void Tick(CTick& tick) override;
  void FillContext(CExpandContext& context) const override;
  void FillStatus(StatusValues& values) const override;

  // Puts a file (none: the next of the list) on the midi objects.
  void ChangeMidi(std::optional<std::string> file);
  // The Midi page applied its settings while the bot runs.
  void SettingsApplied(bool recognitionChanged, bool wasActive);

  MidiState State() const { return state_; }
  const std::string& Current() const { return current_; }
  std::int32_t Countdown() const { return countdown_; }

 private:
  void Status(const std::string& text);
  std::string WaitingText() const;
  void Announce();

  CObjectCache& cache_;
  MidiState state_ = MidiState::kOff;
  std::string current_;
  std::int32_t countdown_ = 0;
};

}  // namespace corvane
