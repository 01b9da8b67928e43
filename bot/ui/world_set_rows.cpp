/*
 * Turns a world-set schedule into the rows of an eleven-column table that matches
 * kWorldSetColumns. Each entry becomes one row of texts. A setting whose flag is zero shows the
 * shared "(unchanged)" text, and colours and times go through RgbText and MinutesText.
 */
#include "ui/world_set_rows.h"

QString RgbText(std::int32_t color) {
  auto c = static_cast<std::uint32_t>(color);
  // The red value sits in the low byte, so 0x0000FF gives "RGB(255, 0, 0)"; the cast to unsigned
  // makes the shifts work on the raw bits of negative values too.
  return QString::asprintf("RGB(%u, %u, %u)", c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

QString MinutesText(std::int32_t minutes) {
  // Hours are not wrapped, so 1500 minutes reads "25:00".
  return QString::asprintf("%02d:%02d", minutes / 60, minutes % 60);
}

std::vector<QStringList> WorldSetRows(const CWorldSetList& list, bool startupBase, bool active) {
  const QString unchanged = QStringLiteral("(unchanged)");
  auto flagged = [&](std::int32_t flag, const QString& text) { return flag ? text : unchanged; };
  std::vector<QStringList> rows;
  // A single entry never becomes a restart row.
  const bool restartRow = startupBase && active && list.Count() >= 2;
  int index = 0;
  for (const CWorldSetMember& e : list.List()) {
    ++index;
    // Because index counts from one, it equals Count() only at the last entry.
    if (restartRow && index == list.Count()) {
      QStringList row;
      // Nine "(restart)" texts fill Name through Directed color, the empty text fills Light
      // Direction, and the entry's time still shows.
      for (int i = 0; i < 9; ++i) row << QStringLiteral("(restart)");
      row << QString() << MinutesText(e.time);
      rows.push_back(row);
      continue;
    }
    rows.push_back({
        QString::fromStdString(e.name),
        flagged(e.setBackdrop, QString::fromStdString(e.backdrop)),
        flagged(e.setGround, QString::fromStdString(e.ground)),
        flagged(e.setSkybox, QString::fromStdString(e.skybox)),
        flagged(e.setFogColor, RgbText(e.fogColor)),
        flagged(e.setWelcome, QString::fromStdString(e.welcome)),
        flagged(e.setFog, QString::asprintf("%s, %d, %d", e.fogEnabled ? "on" : "off", e.fogMin,
                                            e.fogMax)),
        flagged(e.setAmbient, RgbText(e.ambientColor)),
        flagged(e.setDirected, RgbText(e.directedColor)),
        flagged(e.setLightDir,
                QString::asprintf("%2.2f, %2.2f, %2.2f", e.lightX, e.lightY, e.lightZ)),
        MinutesText(e.time),
    });
  }
  return rows;
}
