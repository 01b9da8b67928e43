/*
 * Lays out the five editor pages and moves values between their widgets and a CWorldSetMember.
 * Fill copies an entry's values and its "Change ..." flags into the widgets. Take writes every
 * widget back, whether or not its flag is set. Pick copies the world's current values into the
 * widgets. On the sky, cloud, water and lighting pages, Pick leaves the page's "Change ..." box as
 * the user set it. The general page differs: its Pick runs through Fill, so its flags also come
 * from the world. Numbers travel as text: whole numbers through DigitsValue, decimals through
 * FloatText and FloatFrom.
 */
#include "ui/world_set_pages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "ui/colour_swatch.h"
#include "ui/digits_edit.h"
#include "ui/help_ids.h"

// Two decimals, so a Fill followed by Take turns 0.1234 into 0.12; 1.5 shows as "1.50".
QString FloatText(float value) { return QString::asprintf("%2.2f", value); }
// Surrounding spaces are ignored, and text that QString::toFloat cannot read gives 0.
float FloatFrom(const QLineEdit* edit) { return edit->text().trimmed().toFloat(); }

namespace {

// Minutes from the hour and minute edits; typed digits may run past what
// an hour count times 60 holds.
int TimeFrom(const QLineEdit* hour, const QLineEdit* minute) {
  // Widened to long long before multiplying so a large hour count cannot overflow. Minutes are not
  // limited to 59: hour 2 and minute 75 give 195, which Fill later shows as 3:15.
  const long long time = 60LL * DigitsValue(hour) + DigitsValue(minute);
  return static_cast<int>(std::clamp<long long>(time, INT_MIN, INT_MAX));
}

}  // namespace

// General attributes ---------------------------------------------------------

CWorldSetEditDlg::CWorldSetEditDlg(CEngineLink& engine, QWidget* parent)
    : CWorldSetEditPage(engine, help::kWorldEditGeneral, parent) {
  // Grid column 0 holds labels and flags, and fields span columns 1 to 3. Colour rows leave column
  // 1 empty: the swatch sits in column 2 and its button in column 3.
  auto* grid = new QGridLayout;
  int row = 0;
  name_ = Edit(1226);
  grid->addWidget(new QLabel(tr("Name (optional)"), this), row, 0);
  grid->addWidget(name_, row++, 1, 1, 3);

  hour_ = DigitsOnly(Edit(1207));
  minute_ = DigitsOnly(Edit(1208));
  auto* time = new QHBoxLayout;
  time->addWidget(hour_);
  time->addWidget(new QLabel(":", this));
  time->addWidget(minute_);
  time->addStretch();
  grid->addWidget(new QLabel(tr("At Time"), this), row, 0);
  grid->addLayout(time, row++, 1, 1, 3);

  // Both row helpers capture row by reference and advance it, so the order of the calls below is
  // the order of the rows on screen.
  auto textRow = [&](QCheckBox*& flag, const QString& caption, int flagId, QLineEdit*& edit,
                     int editId) {
    flag = Check(caption, flagId);
    edit = Edit(editId);
    grid->addWidget(flag, row, 0);
    grid->addWidget(edit, row++, 1, 1, 3);
  };
  auto colourRow = [&](QCheckBox*& flag, const QString& caption, int flagId, CColorStatic*& swatch,
                       int swatchId, int buttonId) {
    flag = Check(caption, flagId);
    grid->addWidget(flag, row, 0);
    // No label here, since the check box in column 0 names the row.
    swatch = AddSwatch(grid, row++, {}, swatchId, buttonId, 3);
  };
  textRow(setBackdrop_, tr("Change World Background to "), 1080, backdrop_, 1075);
  colourRow(setFogColor_, tr("Change Fog Color to "), 1081, fogColor_, 1083, 4);
  textRow(setWelcome_, tr("Change Welcome Message to"), 1082, welcome_, 1079);
  textRow(setGround_, tr("Change Ground Object to"), 1084, ground_, 1210);
  textRow(setSkybox_, tr("Change Skybox Object to"), 1085, skybox_, 1212);
  colourRow(setAmbient_, tr("Change Ambient Light Color to "), 1088, ambient_, 1089, 5);
  colourRow(setDirected_, tr("Change Directed Light Color to "), 1211, directed_, 1091, 6);

  setLightDir_ = Check(tr("Change Light Direction to"), 1213);
  lightX_ = Edit(1093);
  lightY_ = Edit(1215);
  lightZ_ = Edit(1095);
  auto* direction = new QHBoxLayout;
  // Each pair holds a C string for tr and the edit that follows it in the row.
  for (auto [label, edit] : {std::pair{"X", lightX_}, {"Y", lightY_}, {"Z", lightZ_}}) {
    direction->addWidget(new QLabel(tr(label), this));
    direction->addWidget(edit);
  }
  grid->addWidget(setLightDir_, row, 0);
  grid->addLayout(direction, row++, 1, 1, 3);

  // The fog row's own check box, fogEnabled_, is a value that the entry stores, not a flag;
  // setFog_ decides whether the group applies.
  setFog_ = Check(tr("Change Fog to "), 1097);
  fogEnabled_ = Check(tr("enabled"), 1177);
  fogMin_ = DigitsOnly(Edit(1098));
  fogMax_ = DigitsOnly(Edit(1099));
  auto* fog = new QHBoxLayout;
  fog->addWidget(fogEnabled_);
  fog->addWidget(new QLabel(tr("Min"), this));
  fog->addWidget(fogMin_);
  fog->addWidget(new QLabel(tr("Max"), this));
  fog->addWidget(fogMax_);
  grid->addWidget(setFog_, row, 0);
  grid->addLayout(fog, row++, 1, 1, 3);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  AddPickButton(layout);
  // Only these six flags switch widgets on and off. The fog colour, ambient colour and directed
  // colour boxes leave their swatches enabled either way.
  for (QCheckBox* flag : {setBackdrop_, setWelcome_, setGround_, setSkybox_, setLightDir_, setFog_}) {
    connect(flag, &QCheckBox::toggled, this, &CWorldSetEditDlg::UpdateEnabling);
  }
  // Sets the starting state before any Fill. Fill calls this again after it has set all the flags.
  UpdateEnabling();
}

// Each guarded field is enabled exactly while its "Change ..." box is checked. The light direction
// enables all three axes together, and the fog flag enables the enabled box and both distances.
void CWorldSetEditDlg::UpdateEnabling() {
  backdrop_->setEnabled(setBackdrop_->isChecked());
  welcome_->setEnabled(setWelcome_->isChecked());
  ground_->setEnabled(setGround_->isChecked());
  skybox_->setEnabled(setSkybox_->isChecked());
  for (QWidget* w : {static_cast<QWidget*>(fogEnabled_), static_cast<QWidget*>(fogMin_),
                     static_cast<QWidget*>(fogMax_)}) {
    w->setEnabled(setFog_->isChecked());
  }
  for (QLineEdit* e : {lightX_, lightY_, lightZ_}) e->setEnabled(setLightDir_->isChecked());
}

void CWorldSetEditDlg::Fill(const CWorldSetMember& e) {
  name_->setText(QString::fromStdString(e.name));
  // The time is stored in minutes and split for display: 195 shows as hour 3 and minute 15.
  hour_->setText(QString::number(e.time / 60));
  minute_->setText(QString::number(e.time % 60));
  setBackdrop_->setChecked(e.setBackdrop);
  backdrop_->setText(QString::fromStdString(e.backdrop));
  setFogColor_->setChecked(e.setFogColor);
  fogColor_->SetColor(e.fogColor);
  setWelcome_->setChecked(e.setWelcome);
  welcome_->setText(QString::fromStdString(e.welcome));
  setGround_->setChecked(e.setGround);
  ground_->setText(QString::fromStdString(e.ground));
  setSkybox_->setChecked(e.setSkybox);
  skybox_->setText(QString::fromStdString(e.skybox));
  setAmbient_->setChecked(e.setAmbient);
  ambient_->SetColor(e.ambientColor);
  setDirected_->setChecked(e.setDirected);
  directed_->SetColor(e.directedColor);
  setLightDir_->setChecked(e.setLightDir);
  lightX_->setText(FloatText(e.lightX));
  lightY_->setText(FloatText(e.lightY));
  lightZ_->setText(FloatText(e.lightZ));
  setFog_->setChecked(e.setFog);
  fogEnabled_->setChecked(e.fogEnabled);
  fogMin_->setText(QString::number(e.fogMin));
  fogMax_->setText(QString::number(e.fogMax));
  UpdateEnabling();
}

// Every value is written back, so a group whose flag is off still keeps what its fields show.
void CWorldSetEditDlg::Take(CWorldSetMember& e) const {
  e.name = name_->text().toStdString();
  // Combines the two edits; see TimeFrom for how it clamps.
  e.time = TimeFrom(hour_, minute_);
  e.setBackdrop = setBackdrop_->isChecked();
  e.backdrop = backdrop_->text().toStdString();
  e.setFogColor = setFogColor_->isChecked();
  e.fogColor = fogColor_->Color();
  e.setWelcome = setWelcome_->isChecked();
  e.welcome = welcome_->text().toStdString();
  e.setGround = setGround_->isChecked();
  e.ground = ground_->text().toStdString();
  e.setSkybox = setSkybox_->isChecked();
  e.skybox = skybox_->text().toStdString();
  e.setAmbient = setAmbient_->isChecked();
  e.ambientColor = ambient_->Color();
  e.setDirected = setDirected_->isChecked();
  e.directedColor = directed_->Color();
  e.setLightDir = setLightDir_->isChecked();
  e.lightX = FloatFrom(lightX_);
  e.lightY = FloatFrom(lightY_);
  e.lightZ = FloatFrom(lightZ_);
  e.setFog = setFog_->isChecked();
  e.fogEnabled = fogEnabled_->isChecked();
  e.fogMin = DigitsValue(fogMin_);
  e.fogMax = DigitsValue(fogMax_);
}

// The user's name survives the pick. While the bot runs, the time becomes the schedule clock's
// minute, so 605 shows as 10:05. Otherwise the time is re-read from the edits. Every flag is taken
// from the world's entry.
void CWorldSetEditDlg::Pick(const CCurrentWorldSettings& current) {
  CWorldSetMember e = current.entry;
  e.name = name_->text().toStdString();
  e.time = current.minute ? *current.minute : TimeFrom(hour_, minute_);
  Fill(e);
}

// Sky colours ----------------------------------------------------------------

namespace {

// Pointers to members in the order north, south, east, west, top, bottom. This order matches the
// rows below and sky_, and Fill, Take and Pick all index by that order.
std::array<std::int32_t CWorldSetMember::*, 6> kSkyFields = {
    &CWorldSetMember::skyNorth, &CWorldSetMember::skySouth, &CWorldSetMember::skyEast,
    &CWorldSetMember::skyWest,  &CWorldSetMember::skyTop,   &CWorldSetMember::skyBottom};

}  // namespace

CWorldSetEditSkyDlg::CWorldSetEditSkyDlg(CEngineLink& engine, QWidget* parent)
    : CWorldSetEditPage(engine, help::kWorldEditSky, parent) {
  setSky_ = Check(tr("Change Sky Colors to:"), 1252);
  auto* grid = new QGridLayout;
  struct Row {
    const char* label;
    int swatch, button;
  };
  const Row rows[] = {{"North Color", 1249, 1246}, {"South Color", 1250, 1247},
                      {"East Color", 1251, 1248},  {"West Color", 1084, 7},
                      {"Top Color", 1090, 8},      {"Bottom Color", 1092, 9}};
  // The default button column 2 puts the label in column 0, the swatch in 1 and the button in 2.
  // The stretch on column 3 keeps the three of them packed to the left.
  for (int i = 0; i < 6; ++i) sky_[i] = AddSwatch(grid, i, tr(rows[i].label), rows[i].swatch, rows[i].button);
  grid->setColumnStretch(3, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(setSky_);
  layout->addLayout(grid);
  AddPickButton(layout);
}

void CWorldSetEditSkyDlg::Fill(const CWorldSetMember& e) {
  setSky_->setChecked(e.setSkyColors);
  for (int i = 0; i < 6; ++i) sky_[i]->SetColor(e.*kSkyFields[i]);
}

void CWorldSetEditSkyDlg::Take(CWorldSetMember& e) const {
  e.setSkyColors = setSky_->isChecked();
  for (int i = 0; i < 6; ++i) e.*kSkyFields[i] = sky_[i]->Color();
}

// Copies the six colours only; setSky_ keeps its state.
void CWorldSetEditSkyDlg::Pick(const CCurrentWorldSettings& current) {
  for (int i = 0; i < 6; ++i) sky_[i]->SetColor(current.entry.*kSkyFields[i]);
}

// Clouds ---------------------------------------------------------------------

CWorldSetEditCloudsDlg::CWorldSetEditCloudsDlg(CEngineLink& engine, QWidget* parent)
    : CWorldSetEditPage(engine, help::kWorldEditClouds, parent) {
  setClouds_ = Check(tr("Change clouds to:"), 1253);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(setClouds_);
  struct Ids {
    int texture, mask, speedX, speedZ, tile, opacity, slider;
  };
  // One row of help ids per cloud layer, in the order the fields of Ids list them.
  const Ids ids[] = {{1255, 1076, 1256, 1257, 1077, 1258, 1254},
                     {1259, 1078, 1260, 1261, 1079, 1262, 1263},
                     {1264, 1080, 1265, 1266, 1081, 1267, 1268}};
  for (int i = 0; i < 3; ++i) {
    auto* group = new QGroupBox(tr("Cloud Layer %1").arg(i + 1), this);
    auto* grid = new QGridLayout(group);
    // A reference into layers_, so the widgets are stored in place for Fill and Take.
    Layer& l = layers_[i];
    l.texture = Edit(ids[i].texture);
    l.mask = Edit(ids[i].mask);
    l.speedX = Edit(ids[i].speedX);
    l.speedZ = Edit(ids[i].speedZ);
    l.tile = Edit(ids[i].tile);
    auto* opacityEdit = DigitsOnly(Edit(ids[i].opacity));
    auto* slider = new QSlider(Qt::Horizontal, group);
    help::SetHelpId(slider, ids[i].slider);
    // The field follows the slider's lifetime, and the slider is a child of the layer's group box.
    l.opacity = new COpacityField(opacityEdit, slider);
    grid->addWidget(new QLabel(tr("Texture:"), group), 0, 0);
    grid->addWidget(l.texture, 0, 1);
    grid->addWidget(new QLabel(tr("Mask:"), group), 0, 2);
    grid->addWidget(l.mask, 0, 3);
    grid->addWidget(new QLabel(tr("Speed:") + "  " + tr("X:"), group), 1, 0);
    grid->addWidget(l.speedX, 1, 1);
    grid->addWidget(new QLabel(tr("Z:"), group), 1, 2);
    grid->addWidget(l.speedZ, 1, 3);
    grid->addWidget(new QLabel(tr("Tile:"), group), 2, 0);
    grid->addWidget(l.tile, 2, 1);
    grid->addWidget(new QLabel(tr("Opacity:"), group), 2, 2);
    auto* opacity = new QHBoxLayout;
    opacity->addWidget(opacityEdit);
    opacity->addWidget(slider, 1);
    grid->addLayout(opacity, 2, 3);
    layout->addWidget(group);
  }
  AddPickButton(layout);
}

// Shared by Fill and Pick. It sets values only, never setClouds_, and reads e.clouds at indexes 0
// to 2.
void CWorldSetEditCloudsDlg::FillValues(const CWorldSetMember& e) {
  for (int i = 0; i < 3; ++i) {
    const CCloudLayer& c = e.clouds[i];
    layers_[i].texture->setText(QString::fromStdString(c.texture));
    layers_[i].mask->setText(QString::fromStdString(c.mask));
    layers_[i].speedX->setText(FloatText(c.speedX));
    layers_[i].speedZ->setText(FloatText(c.speedZ));
    layers_[i].tile->setText(FloatText(c.tile));
    layers_[i].opacity->Set(c.opacity);
  }
}

void CWorldSetEditCloudsDlg::Fill(const CWorldSetMember& e) {
  setClouds_->setChecked(e.setClouds);
  FillValues(e);
}

// Opacity comes from the edit's text through COpacityField::Value, not from the slider.
void CWorldSetEditCloudsDlg::Take(CWorldSetMember& e) const {
  e.setClouds = setClouds_->isChecked();
  for (int i = 0; i < 3; ++i) {
    CCloudLayer& c = e.clouds[i];
    c.texture = layers_[i].texture->text().toStdString();
    c.mask = layers_[i].mask->text().toStdString();
    c.speedX = FloatFrom(layers_[i].speedX);
    c.speedZ = FloatFrom(layers_[i].speedZ);
    c.tile = FloatFrom(layers_[i].tile);
    // Reads the edit text; a typed value above 255 is not clamped on the way into the entry.
    c.opacity = layers_[i].opacity->Value();
  }
}

void CWorldSetEditCloudsDlg::Pick(const CCurrentWorldSettings& current) { FillValues(current.entry); }

// Water ----------------------------------------------------------------------

CWorldSetEditWaterDlg::CWorldSetEditWaterDlg(CEngineLink& engine, QWidget* parent)
    : CWorldSetEditPage(engine, help::kWorldEditWater, parent) {
  // enabled_ below is a value of the entry that Pick also replaces; only setWater_ is the group's
  // flag.
  setWater_ = Check(tr("Change water to:"), 1260);
  enabled_ = Check(tr("Water enabled"), 1261);
  topTexture_ = Edit(1262);
  topMask_ = Edit(1263);
  bottomTexture_ = Edit(1256);
  bottomMask_ = Edit(1077);
  level_ = Edit(1257);
  wave_ = Edit(1078);
  surface_ = Edit(1259);
  speed_ = Edit(1081);
  visibility_ = DigitsOnly(Edit(1082));
  auto* opacityEdit = DigitsOnly(Edit(1264));
  auto* slider = new QSlider(Qt::Horizontal, this);
  help::SetHelpId(slider, 1265);
  opacity_ = new COpacityField(opacityEdit, slider);

  auto* grid = new QGridLayout;
  int row = 0;
  // Labels sit in column 0 and fields span columns 1 and 2. The colour row uses AddSwatch's
  // default layout: label 0, swatch 1, button 2.
  grid->addWidget(enabled_, row++, 0, 1, 2);
  auto pair = [&](const QString& label, QWidget* field) {
    grid->addWidget(new QLabel(label, this), row, 0);
    grid->addWidget(field, row++, 1, 1, 2);
  };
  pair(tr("Top Texture:"), topTexture_);
  pair(tr("Top Mask:"), topMask_);
  pair(tr("Bottom Texture:"), bottomTexture_);
  pair(tr("Bottom Mask:"), bottomMask_);
  auto* opacity = new QHBoxLayout;
  opacity->addWidget(opacityEdit);
  opacity->addWidget(slider, 1);
  grid->addWidget(new QLabel(tr("Opacity:"), this), row, 0);
  grid->addLayout(opacity, row++, 1, 1, 2);
  color_ = AddSwatch(grid, row++, tr("Color:"), 1266, 1267);
  pair(tr("Water Level:"), level_);
  pair(tr("Wave Mvmnt:"), wave_);
  pair(tr("Surface Mvmnt:"), surface_);
  pair(tr("Mvmnt Speed:"), speed_);
  pair(tr("Underwater view distance:"), visibility_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(setWater_);
  layout->addLayout(grid);
  AddPickButton(layout);
}

// Shared by Fill and Pick. It sets the water enabled box and all the values, but never setWater_.
void CWorldSetEditWaterDlg::FillValues(const CWorldSetMember& e) {
  enabled_->setChecked(e.waterEnabled);
  topTexture_->setText(QString::fromStdString(e.waterTexture));
  topMask_->setText(QString::fromStdString(e.waterMask));
  bottomTexture_->setText(QString::fromStdString(e.waterBottomTexture));
  bottomMask_->setText(QString::fromStdString(e.waterBottomMask));
  opacity_->Set(e.waterOpacity);
  color_->SetColor(e.waterColor);
  level_->setText(FloatText(e.waterLevel));
  wave_->setText(FloatText(e.waterWaveMove));
  surface_->setText(FloatText(e.waterSurfaceMove));
  speed_->setText(FloatText(e.waterSpeed));
  visibility_->setText(QString::number(e.underwaterVisibility));
}

void CWorldSetEditWaterDlg::Fill(const CWorldSetMember& e) {
  setWater_->setChecked(e.setWater);
  FillValues(e);
}

void CWorldSetEditWaterDlg::Take(CWorldSetMember& e) const {
  e.setWater = setWater_->isChecked();
  e.waterEnabled = enabled_->isChecked();
  e.waterTexture = topTexture_->text().toStdString();
  e.waterMask = topMask_->text().toStdString();
  e.waterBottomTexture = bottomTexture_->text().toStdString();
  e.waterBottomMask = bottomMask_->text().toStdString();
  e.waterOpacity = opacity_->Value();
  e.waterColor = color_->Color();
  e.waterLevel = FloatFrom(level_);
  e.waterWaveMove = FloatFrom(wave_);
  e.waterSurfaceMove = FloatFrom(surface_);
  e.waterSpeed = FloatFrom(speed_);
  // A whole number read through DigitsValue, unlike the decimal fields above it.
  e.underwaterVisibility = DigitsValue(visibility_);
}

void CWorldSetEditWaterDlg::Pick(const CCurrentWorldSettings& current) { FillValues(current.entry); }

// Lighting -------------------------------------------------------------------

CWorldSetEditLightingDlg::CWorldSetEditLightingDlg(CEngineLink& engine, QWidget* parent)
    : CWorldSetEditPage(engine, help::kWorldEditLighting, parent) {
  setLighting_ = Check(tr("Change lighting to:"), 1268);
  inFront_ = Check(tr("Draw light source in front"), 1264);
  glow_ = Check(tr("Light source glow"), 1261);
  texture_ = Edit(1269);
  mask_ = Edit(1270);
  // The source size is a whole number; the terrain ambient and diffuse edits hold decimals.
  size_ = DigitsOnly(Edit(1271));
  ambient_ = Edit(1272);
  diffuse_ = Edit(1273);
  auto* grid = new QGridLayout;
  int row = 0;
  grid->addWidget(inFront_, row++, 0, 1, 2);
  grid->addWidget(glow_, row++, 0, 1, 2);
  for (auto [label, edit] : {std::pair{"Light Texture:", texture_}, {"Light Mask:", mask_},
                             {"Source Size:", size_}, {"Terrain Ambient:", ambient_},
                             {"Terrain Diffuse:", diffuse_}}) {
    grid->addWidget(new QLabel(tr(label), this), row, 0);
    grid->addWidget(edit, row++, 1);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(setLighting_);
  layout->addLayout(grid);
  AddPickButton(layout);
}

// Shared by Fill and Pick. It sets the two light-source boxes as values but never setLighting_.
void CWorldSetEditLightingDlg::FillValues(const CWorldSetMember& e) {
  inFront_->setChecked(e.lightInFront);
  glow_->setChecked(e.lightGlow);
  texture_->setText(QString::fromStdString(e.lightTexture));
  mask_->setText(QString::fromStdString(e.lightMask));
  size_->setText(QString::number(e.lightSourceSize));
  ambient_->setText(FloatText(e.terrainAmbient));
  diffuse_->setText(FloatText(e.terrainDiffuse));
}

void CWorldSetEditLightingDlg::Fill(const CWorldSetMember& e) {
  setLighting_->setChecked(e.setLighting);
  FillValues(e);
}

void CWorldSetEditLightingDlg::Take(CWorldSetMember& e) const {
  e.setLighting = setLighting_->isChecked();
  e.lightInFront = inFront_->isChecked();
  e.lightGlow = glow_->isChecked();
  e.lightTexture = texture_->text().toStdString();
  e.lightMask = mask_->text().toStdString();
  e.lightSourceSize = DigitsValue(size_);
  e.terrainAmbient = FloatFrom(ambient_);
  e.terrainDiffuse = FloatFrom(diffuse_);
}

void CWorldSetEditLightingDlg::Pick(const CCurrentWorldSettings& current) { FillValues(current.entry); }
