// Single-valued settings: an integer or a text under one key of a section.
#pragma once

#include <cstdint>
#include <string>

#include "config/ini_base.h"

class CIniInt : public CIniBase {
 public:
  CIniInt(std::string section, std::string key, std::int32_t def)
      : CIniBase(std::move(section)), key_(std::move(key)), default_(def), value_(def) {}

  void Save() override { WriteInt(key_, value_); }
  // A missing or empty value gives the default.
  void Load() override { value_ = ReadInt(key_, default_); }
  std::string GetName() const override { return key_; }

  std::int32_t Get() const { return value_; }
  void Set(std::int32_t value) { value_ = value; }
  std::int32_t Default() const { return default_; }
  operator std::int32_t() const { return value_; }

 private:
  std::string key_;
  std::int32_t default_;
  std::int32_t value_;
};

class CIniString : public CIniBase {
 public:
  CIniString(std::string section, std::string key, std::string def)
      : CIniBase(std::move(section)), key_(std::move(key)), default_(def), value_(std::move(def)) {}

  void Save() override { WriteString(key_, value_); }
  // A present but empty value stays empty; only a missing key gives the default.
  void Load() override { value_ = ReadString(key_, default_); }
  std::string GetName() const override { return key_; }

  const std::string& Get() const { return value_; }
  void Set(std::string value) { value_ = std::move(value); }
  const std::string& Default() const { return default_; }
  operator const std::string&() const { return value_; }

 private:
  std::string key_;
  std::string default_;
  std::string value_;
};
