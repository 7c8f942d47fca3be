/*
 * Paints the program's pictures in code: each known id maps to a drawing on a 32-unit grid, which
 * Paint scales to any square size with antialiasing. Ids of disabled pictures map to another id's
 * drawing, which is painted, then turned grey and half transparent. LoadIcon and RenderIcon give
 * the result as an icon or an image; LoadBitmap draws one fixed 96 by 64 picture.
 */
#include "manager/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <functional>
#include <map>

namespace {

// Every drawing uses coordinates in a 32 by 32 square; Paint scales by size/32, so at 16 pixels
// one unit is half a pixel.
constexpr int kSize = 32;
const QColor kInk(0x30, 0x30, 0x40);
const QColor kPaper(0xFA, 0xFA, 0xF2);
const QColor kBlue(0x2A, 0x6F, 0xC9);
const QColor kRed(0xC8, 0x2A, 0x2A);
const QColor kGreen(0x2E, 0x9A, 0x3C);
const QColor kGold(0xE0, 0xA8, 0x20);

using Drawing = std::function<void(QPainter&)>;

void Envelope(QPainter& p, QRectF r) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawRect(r);
    // The flap runs from both top corners to a point one unit below the centre.
    p.drawPolyline(QPolygonF({r.topLeft(), QPointF(r.center().x(), r.center().y() + 1), r.topRight()}));
}

void Printer(QPainter& p) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawRect(QRectF(9, 3, 14, 10));
    p.setBrush(QColor(0x90, 0x98, 0xA8));
    // Paper at the back, then the body, then the printed sheet, each painted over the one before.
    p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(9, 19, 14, 10));
    p.setPen(QPen(kInk, 1));
    p.drawLine(QPointF(11, 23), QPointF(21, 23));
    p.drawLine(QPointF(11, 26), QPointF(19, 26));
}

void Cross(QPainter& p, QRectF r, QColor colour) {
    p.setPen(QPen(colour, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

void Plus(QPainter& p, QPointF centre, QColor colour) {
    p.setPen(QPen(colour, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre - QPointF(6, 0), centre + QPointF(6, 0));
    p.drawLine(centre - QPointF(0, 6), centre + QPointF(0, 6));
}

void Arrow(QPainter& p, QPointF from, QPointF to, QColor colour) {
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    // The barbs start at the tip: the line runs from tip back to tail, and copies cut to 7 units
    // and turned 35 degrees each way form the two strokes.
    const QLineF line(to, from);
    QLineF head1 = line;
    head1.setLength(7);
    head1.setAngle(line.angle() + 35);
    QLineF head2 = line;
    head2.setLength(7);
    head2.setAngle(line.angle() - 35);
    p.drawLine(head1);
    p.drawLine(head2);
}

void Folder(QPainter& p, QRectF r) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kGold);
    QPainterPath path;
    // For Folder(p, QRectF(2, 6, 24, 18)) the top runs at y 10 from x 2 to 11.6, slants up to y 6
    // at x 14 and stays there to x 26, forming the tab.
    path.moveTo(r.left(), r.top() + 4);
    path.lineTo(r.left() + r.width() * 0.4, r.top() + 4);
    path.lineTo(r.left() + r.width() * 0.5, r.top());
    path.lineTo(r.right(), r.top());
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.drawPath(path);
}

const std::map<int, Drawing>& Drawings() {
    // Built once on first call and shared by every later paint; an id without an entry gets no
    // picture.
    static const std::map<int, Drawing> drawings{
        // The program.
        {102, [](QPainter& p) { Envelope(p, QRectF(3, 9, 20, 14)); Printer(p); }},
        // Tool bar: new, edit, delete, check now, pause, resume.
        {104, [](QPainter& p) { Envelope(p, QRectF(2, 8, 22, 16)); Plus(p, QPointF(24, 22), kGreen); }},
        {109, [](QPainter& p) {
             Envelope(p, QRectF(2, 8, 22, 16));
             p.setPen(QPen(kBlue, 4, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(14, 28), QPointF(28, 12));
         }},
        {108, [](QPainter& p) { Envelope(p, QRectF(2, 8, 22, 16)); Cross(p, QRectF(18, 16, 10, 10), kRed); }},
        {107, [](QPainter& p) { Envelope(p, QRectF(2, 4, 22, 16)); Arrow(p, QPointF(16, 16), QPointF(16, 29), kGreen); }},
        {111, [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kBlue);
             p.drawRect(QRectF(8, 6, 6, 20));
             p.drawRect(QRectF(18, 6, 6, 20));
         }},
        {112, [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kGreen);
             p.drawPolygon(QPolygonF({QPointF(9, 5), QPointF(26, 16), QPointF(9, 27)}));
         }},
        // Actions.
        {120, [](QPainter& p) { Envelope(p, QRectF(3, 8, 22, 16)); Cross(p, QRectF(16, 14, 12, 12), kRed); }},
        {121, [](QPainter& p) {
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(QColor(0x60, 0x68, 0x78));
             p.drawPolygon(QPolygonF({QPointF(4, 12), QPointF(10, 12), QPointF(17, 5), QPointF(17, 27),
                                      QPointF(10, 20), QPointF(4, 20)}));
             p.setBrush(Qt::NoBrush);
             p.setPen(QPen(kBlue, 2));
             // Angles are in sixteenths of a degree: each arc spans 120 degrees starting at -60,
             // the right-hand side of its ellipse.
             p.drawArc(QRectF(14, 10, 10, 12), -60 * 16, 120 * 16);
             p.drawArc(QRectF(14, 5, 16, 22), -60 * 16, 120 * 16);
         }},
        {126, [](QPainter& p) { Printer(p); }},
        {127, [](QPainter& p) {
             Printer(p);
             p.setPen(QPen(kBlue, 2));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(22, 2, 6, 14), 3, 3);
         }},
        {141, [](QPainter& p) {
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(kBlue);
             p.drawRect(QRectF(4, 4, 24, 24));
             p.setBrush(kPaper);
             p.drawRect(QRectF(9, 4, 14, 9));
             p.drawRect(QRectF(8, 17, 16, 11));
         }},
        {145, [](QPainter& p) {
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(QColor(0x20, 0x24, 0x30));
             p.drawRect(QRectF(3, 5, 26, 22));
             p.setPen(QPen(kGreen, 2));
             p.drawPolyline(QPolygonF({QPointF(7, 11), QPointF(12, 15), QPointF(7, 19)}));
             p.drawLine(QPointF(14, 21), QPointF(22, 21));
         }},
        {146, [](QPainter& p) { Folder(p, QRectF(2, 6, 24, 18)); Envelope(p, QRectF(12, 14, 18, 13)); }},
        {147, [](QPainter& p) {
             p.setPen(QPen(kInk, 1.5));
             p.setBrush(kBlue);
             p.drawRoundedRect(QRectF(4, 8, 24, 14), 6, 6);
             p.setBrush(kInk);
             p.drawRect(QRectF(15, 22, 3, 8));
             p.setPen(QPen(kRed, 2));
             p.drawLine(QPointF(22, 9), QPointF(22, 3));
             p.drawLine(QPointF(22, 3), QPointF(27, 3));
         }},
        {151, [](QPainter& p) { Folder(p, QRectF(10, 10, 20, 16)); Arrow(p, QPointF(2, 8), QPointF(16, 18), kGreen); }},
        {152, [](QPainter& p) { Envelope(p, QRectF(2, 6, 20, 14)); Arrow(p, QPointF(12, 24), QPointF(29, 24), kBlue); }},
        // An action of a kind this version does not know.
        {153, [](QPainter& p) {
             Envelope(p, QRectF(2, 6, 20, 14));
             p.setPen(QPen(kGold, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.setBrush(Qt::NoBrush);
             QPainterPath mark;
             mark.moveTo(19, 16);
             mark.cubicTo(19, 10, 29, 10, 29, 16);
             mark.cubicTo(29, 20, 24, 20, 24, 24);
             p.drawPath(mark);
             p.drawPoint(QPointF(24, 29));
         }},
    };
    return drawings;
}

// The disabled tool-bar pictures are the normal ones in grey.
const std::map<int, int>& DisabledOf() {
    static const std::map<int, int> disabled{{130, 104}, {131, 109}, {132, 108}, {129, 107}, {133, 111}, {134, 112}};
    return disabled;
}

QImage Paint(int id, int size) {
    int drawn = id;
    bool grey = false;
    // A disabled id is painted with its normal picture's drawing, so the two match in shape.
    if (const auto found = DisabledOf().find(id); found != DisabledOf().end()) {
        drawn = found->second;
        grey = true;
    }
    const auto drawing = Drawings().find(drawn);
    // An unknown id gives a null image, which LoadIcon turns into an empty icon.
    if (drawing == Drawings().end()) return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // Cleared to transparent first, since a new QImage's pixels are undefined.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(static_cast<qreal>(size) / kSize, static_cast<qreal>(size) / kSize);
        drawing->second(painter);
    }
    if (grey) {
        for (int y = 0; y < size; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < size; ++x) {
                // Example: a pixel of grey 90 and alpha 255 becomes level 158 and alpha 127,
                // lighter, flatter and half see-through.
                const int level = 128 + qGray(line[x]) / 3;
                const int alpha = qAlpha(line[x]);
                // The image holds premultiplied pixels, so the new colour is premultiplied before
                // it is stored.
                line[x] = qPremultiply(qRgba(level, level, level, alpha / 2));
            }
        }
    }
    return image;
}

}  // namespace

QIcon LoadIcon(int id) {
    const QImage picture = Paint(id, kSize);
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

QImage RenderIcon(int id, int size) { return Paint(id, size); }

QPixmap LoadBitmap(int id) {
    // Only one bitmap id is drawn; any other gives a null pixmap.
    if (id != 124) return {};
    QPixmap picture(96, 64);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(2, 2);
    Envelope(painter, QRectF(3, 9, 20, 14));
    // At scale 2, 14 units are 28 pixels: the printer spans 34 to 86 pixels across and covers the
    // envelope's right end.
    painter.translate(14, 0);
    Printer(painter);
    return picture;
}
