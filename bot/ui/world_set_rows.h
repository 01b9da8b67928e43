// What the World page's schedule list shows for each entry: a value whose
// "Change" flag is clear reads "(unchanged)". On the start-time base with
// the schedule active, the last of two or more entries only marks where the
// bot's schedule clock starts again, and reads "(restart)".
#pragma once

#include <QStringList>
#include <vector>

#include "config/world_set_list.h"

inline const QStringList kWorldSetColumns = {
    "Name", "Picture", "Ground", "Skybox", "Color", "Welcome Message", "Fog", "Ambient Color",
    "Directed color", "Light Direction", "Time"};

// One row per entry of a list already sorted by time.
std::vector<QStringList> WorldSetRows(const CWorldSetList& list, bool startupBase, bool active);

QString RgbText(std::int32_t color);  // "RGB(%d, %d, %d)"
QString MinutesText(std::int32_t minutes);  // "%02d:%02d", hours not wrapped
