// The 16 custom colours of the colour chooser, kept in section
// "Custom Colors" under the keys "0" to "15". They are read from and written
// to the settings file directly, outside the bulk load and save, and a bulk
// save carries the section over.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class CCustomColorStore {
 public:
  static constexpr int kCount = 16;
  static constexpr std::int32_t kWhite = 16777215;
  static constexpr const char* kSection = "Custom Colors";

  CCustomColorStore() { colors_.fill(kWhite), stored_.fill(kWhite); }

  // Reads the colours from the file; missing ones are white.
  void Load(const std::string& settingsPath);
  // Writes every colour that differs from what the file holds: white removes
  // its key, any other colour is written in decimal. False if the file could
  // not be written (the error has gone to the error sink).
  bool Store(const std::string& settingsPath);

  std::array<std::int32_t, kCount>& Colors() { return colors_; }
  const std::array<std::int32_t, kCount>& Colors() const { return colors_; }

 private:
  std::array<std::int32_t, kCount> colors_;
  std::array<std::int32_t, kCount> stored_;  // what the file holds
};
