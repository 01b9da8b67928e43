/*
 * Draws one 16 by 16 picture per dictionary event type with QPainter onto a transparent pixmap,
 * and keeps each finished icon in a hash keyed by the event number. DictEventIcon is the only way
 * in: the first request for an event draws it through Draw, which picks the drawing helpers for
 * that event, and later requests return the stored icon. The hash lives in a QObject parented to
 * the application object, so it is destroyed with the application and not by static destruction
 * afterwards.
 */
#include "ui/dict_event_icons.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QPolygonF>

#include "config/dict_event.h"

namespace dictui {

namespace {

// Every drawing helper below uses coordinates inside a square of this size, so changing it alone
// would not scale the pictures.
constexpr int kSize = 16;

// Coordinates end in .5 so that 1-pixel pens fall on whole pixels under antialiasing instead of
// blurring over two rows.
void DrawBubble(QPainter& p) {  // a line said in chat
  p.setBrush(QColor(255, 255, 255));
  p.setPen(QPen(QColor(30, 90, 200), 1.2));
  p.drawRoundedRect(QRectF(1.5, 2.5, 13, 8.5), 3, 3);
  p.drawPolygon(QPolygonF({QPointF(4, 11), QPointF(4, 14.5), QPointF(8, 11)}));
  p.setPen(QPen(QColor(30, 90, 200), 1));
  p.drawLine(QPointF(4.5, 6.5), QPointF(11.5, 6.5));
}

// Filled shapes only (no pen): a round head above a rounded body; the click icons draw the pointer
// on top of it afterwards.
void DrawPerson(QPainter& p, QColor colour) {
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(QRectF(5.5, 1.5, 5, 5));
  p.drawRoundedRect(QRectF(4, 7.5, 8, 7.5), 2.5, 2.5);
}

// A stem and flag drawn with the pen, then a filled oval note head at the stem's foot.
void DrawNote(QPainter& p, QColor colour) {
  p.setPen(QPen(colour, 1.5));
  p.drawLine(QPointF(10, 2), QPointF(10, 11.5));
  p.drawLine(QPointF(10, 2), QPointF(13.5, 4.5));
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(QRectF(5.5, 9.5, 5, 4));
}

// The door outline sits at the right for both directions; the arrow for `in` starts at x 1 and
// points right into the door, the other starts at x 10 inside the door and points left out of it.
void DrawArrow(QPainter& p, bool in, QColor colour) {
  p.setPen(QPen(QColor(90, 90, 90), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(9.5, 1.5, 5, 13));  // the door
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  QPolygonF arrow = in ? QPolygonF({QPointF(1, 6.5), QPointF(6, 6.5), QPointF(6, 3.5),
                                    QPointF(10.5, 8), QPointF(6, 12.5), QPointF(6, 9.5),
                                    QPointF(1, 9.5)})
                       : QPolygonF({QPointF(10, 6.5), QPointF(5, 6.5), QPointF(5, 3.5),
                                    QPointF(0.5, 8), QPointF(5, 12.5), QPointF(5, 9.5),
                                    QPointF(10, 9.5)});
  p.drawPolygon(arrow);
}

// Three faces of a cube: top in the given colour, left darker(120) and right darker(140), so the
// right face is the darkest; all edges use darker(160).
void DrawCube(QPainter& p, QColor colour) {
  p.setPen(QPen(colour.darker(160), 1));
  p.setBrush(colour);
  p.drawPolygon(QPolygonF({QPointF(2, 5), QPointF(8, 2), QPointF(14, 5), QPointF(8, 8)}));
  p.setBrush(colour.darker(120));
  p.drawPolygon(QPolygonF({QPointF(2, 5), QPointF(8, 8), QPointF(8, 14.5), QPointF(2, 11.5)}));
  p.setBrush(colour.darker(140));
  p.drawPolygon(QPolygonF({QPointF(14, 5), QPointF(8, 8), QPointF(8, 14.5), QPointF(14, 11.5)}));
}

// Drawn last by the click events, so it lies over the picture of what was clicked.
void DrawPointer(QPainter& p) {  // a click
  p.setPen(QPen(Qt::black, 0.8));
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygonF({QPointF(8, 6), QPointF(8, 15.5), QPointF(10.5, 13), QPointF(12.5, 15.5),
                           QPointF(13.5, 14.5), QPointF(11.5, 12), QPointF(14.5, 12)}));
}

// Two overlapping rounded links, the right one darker, side by side.
void DrawChain(QPainter& p) {  // a step that follows another
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(120, 120, 120), 2));
  p.drawRoundedRect(QRectF(1.5, 5, 8, 6), 3, 3);
  p.setPen(QPen(QColor(60, 60, 60), 2));
  p.drawRoundedRect(QRectF(6.5, 5, 8, 6), 3, 3);
}

// Face colour is given by the caller; the hands point to twelve and about four.
void DrawClock(QPainter& p, QColor face) {
  p.setPen(QPen(QColor(60, 60, 60), 1.2));
  p.setBrush(face);
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  p.setPen(QPen(Qt::black, 1.4));
  p.drawLine(QPointF(8, 8), QPointF(8, 4));
  p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
}

void DrawHourglass(QPainter& p) {
  p.setPen(QPen(QColor(110, 70, 20), 1.5));
  p.drawLine(QPointF(3, 1.5), QPointF(13, 1.5));
  p.drawLine(QPointF(3, 14.5), QPointF(13, 14.5));
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(QColor(240, 200, 90));
  p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(12, 2), QPointF(8, 8)}));
  p.drawPolygon(QPolygonF({QPointF(8, 8), QPointF(12, 14), QPointF(4, 14)}));
}

// The fill with transparent is needed because a new QPixmap holds undefined pixels; antialiasing
// smooths the half-pixel coordinates of the helpers.
QPixmap Draw(int event) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (event) {
    case corvane::kEventPhrase: DrawBubble(p); break;
    case corvane::kEventAvatarClick:
      DrawPerson(p, QColor(40, 130, 60));
      DrawPointer(p);
      break;
    case corvane::kEventMidiClick:
      DrawNote(p, QColor(140, 40, 160));
      DrawPointer(p);
      break;
    case corvane::kEventArrival: DrawArrow(p, true, QColor(30, 160, 60)); break;
    case corvane::kEventDeparture: DrawArrow(p, false, QColor(200, 50, 40)); break;
    case corvane::kEventObjectClick:
      DrawCube(p, QColor(210, 150, 60));
      DrawPointer(p);
      break;
    case corvane::kEventNextMidi: DrawNote(p, QColor(30, 90, 200)); break;
    case corvane::kEventSequence: DrawChain(p); break;
    case corvane::kEventVrt: DrawClock(p, QColor(255, 250, 220)); break;
    case corvane::kEventTimer: DrawHourglass(p); break;
    // The dotted red frame is inset by 0.5 so its 1-wide line covers exactly the outermost pixel
    // ring of the 16 by 16 square.
    case corvane::kEventObjectSelect:
      DrawCube(p, QColor(90, 160, 220));
      p.setPen(QPen(QColor(200, 0, 0), 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(0.5, 0.5, 15, 15));
      break;
    // Any event number not listed, including future ones, falls here and gets the plain grey
    // square.
    default:
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(160, 160, 160));
      p.drawRect(QRectF(3, 3, 10, 10));
      break;
  }
  return pixmap;
}

// Owned by the application, so that the icons go before it does (a static
// hash would free them after it).
class CIconCache : public QObject {
 public:
  using QObject::QObject;
  // Keyed by event number; each icon is drawn once and then copied out on every request.
  QHash<int, QIcon> icons;
};

}  // namespace

QIcon DictEventIcon(int event) {
  // The QPointer turns null when the application destroys the cache, so a call after that builds a
  // fresh cache instead of touching freed memory.
  static QPointer<CIconCache> cache;  // GUI thread only
  if (!cache) cache = new CIconCache(QCoreApplication::instance());
  auto it = cache->icons.find(event);
  // QHash::insert returns an iterator to the new item, so both paths end with `it` on the icon.
  if (it == cache->icons.end()) it = cache->icons.insert(event, QIcon(Draw(event)));
  return *it;
}

}  // namespace dictui
