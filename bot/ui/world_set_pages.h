// The five pages of the world settings editor.
#pragma once

#include <array>

#include "ui/world_set_editor.h"

class QPushButton;

// The general page holds the name, the time in minutes and nine flag-guarded groups. It is the
// only page whose Pick also replaces the flags.
class CWorldSetEditDlg : public CWorldSetEditPage {
  Q_OBJECT

 public:
  explicit CWorldSetEditDlg(CEngineLink& engine, QWidget* parent = nullptr);
  void Fill(const CWorldSetMember& entry) override;
  void Take(CWorldSetMember& entry) const override;
  void Pick(const CCurrentWorldSettings& current) override;

 private:
  // Enables each guarded field to match its flag; toggling a flag calls it, and so does the end of
  // Fill.
  void UpdateEnabling();

  // hour_ and minute_ hold the entry's time split by 60; TimeFrom joins them back together.
  QLineEdit *name_, *hour_, *minute_, *backdrop_, *welcome_, *ground_, *skybox_;
  QLineEdit *lightX_, *lightY_, *lightZ_, *fogMin_, *fogMax_;
  QCheckBox *setBackdrop_, *setFogColor_, *setWelcome_, *setGround_, *setSkybox_;
  QCheckBox *setAmbient_, *setDirected_, *setLightDir_, *setFog_, *fogEnabled_;
  CColorStatic *fogColor_, *ambient_, *directed_;
};

class CWorldSetEditSkyDlg : public CWorldSetEditPage {
  Q_OBJECT

 public:
  explicit CWorldSetEditSkyDlg(CEngineLink& engine, QWidget* parent = nullptr);
  void Fill(const CWorldSetMember& entry) override;
  void Take(CWorldSetMember& entry) const override;
  void Pick(const CCurrentWorldSettings& current) override;

 private:
  QCheckBox* setSky_;
  // Must stay in the order of kSkyFields, which Fill, Take and Pick all follow.
  std::array<CColorStatic*, 6> sky_{};  // north, south, east, west, top, bottom
};

class CWorldSetEditCloudsDlg : public CWorldSetEditPage {
  Q_OBJECT

 public:
  explicit CWorldSetEditCloudsDlg(CEngineLink& engine, QWidget* parent = nullptr);
  void Fill(const CWorldSetMember& entry) override;
  void Take(CWorldSetMember& entry) const override;
  void Pick(const CCurrentWorldSettings& current) override;

 private:
  // Values only, without setClouds_. Fill adds the flag on top; Pick uses this alone.
  void FillValues(const CWorldSetMember& entry);

  // The widgets of one cloud layer, indexed like the entry's clouds.
  struct Layer {
    QLineEdit *texture, *mask, *speedX, *speedZ, *tile;
    COpacityField* opacity;  // a child of its slider
  };
  QCheckBox* setClouds_;
  std::array<Layer, 3> layers_{};
};

class CWorldSetEditWaterDlg : public CWorldSetEditPage {
  Q_OBJECT

 public:
  explicit CWorldSetEditWaterDlg(CEngineLink& engine, QWidget* parent = nullptr);
  void Fill(const CWorldSetMember& entry) override;
  void Take(CWorldSetMember& entry) const override;
  void Pick(const CCurrentWorldSettings& current) override;

 private:
  // Values only, including the water enabled box but not setWater_.
  void FillValues(const CWorldSetMember& entry);

  QCheckBox *setWater_, *enabled_;
  QLineEdit *topTexture_, *topMask_, *bottomTexture_, *bottomMask_, *level_, *wave_, *surface_,
      *speed_, *visibility_;
  COpacityField* opacity_;  // a child of its slider
  CColorStatic* color_;
};

class CWorldSetEditLightingDlg : public CWorldSetEditPage {
  Q_OBJECT

 public:
  explicit CWorldSetEditLightingDlg(CEngineLink& engine, QWidget* parent = nullptr);
  void Fill(const CWorldSetMember& entry) override;
  void Take(CWorldSetMember& entry) const override;
  void Pick(const CCurrentWorldSettings& current) override;

 private:
  // Values only, including the two light-source boxes but not setLighting_.
  void FillValues(const CWorldSetMember& entry);

  QCheckBox *setLighting_, *inFront_, *glow_;
  QLineEdit *texture_, *mask_, *size_, *ambient_, *diffuse_;
};

// How the editor shows and reads numbers (whole numbers: DigitsValue).
QString FloatText(float value);  // "%2.2f"
// Reads trimmed text; anything that is not a number gives 0.
float FloatFrom(const QLineEdit* edit);
