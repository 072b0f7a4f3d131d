#include "Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include "forms/Flags.h"
#include "platform/qt/QtTypes.h"

namespace {

void DrawShape(QPainter& p, const TFlagShape& shape) {
    const auto& v = shape.V;
    const QColor color = ToQColor(shape.Color);
    switch (shape.Kind) {
        case TFlagShape::Rect:
            p.setRenderHint(QPainter::Antialiasing, false);
            p.fillRect(QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3])), color);
            break;
        case TFlagShape::Polygon:
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawPolygon(QPolygonF({QPointF(v[0], v[1]), QPointF(v[2], v[3]), QPointF(v[4], v[5]),
                                     QPointF(v[6], v[7])}));
            break;
        case TFlagShape::Band:
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(color, v[4], Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(v[0], v[1]), QPointF(v[2], v[3]));
            break;
        case TFlagShape::Ring:
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(color, v[3]));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(v[0], v[1]), v[2], v[2]);
            break;
    }
}

}  // namespace

QPixmap FlagPicture(TFlag flag) {
    const TFlagPicture& picture = kFlagPictures[static_cast<std::size_t>(flag)];
    QPixmap pixmap(picture.Width, picture.Height);
    QPainter p(&pixmap);
    // Shapes drawn past the flag's edge stay inside it.
    p.setClipRect(QRect(0, 0, picture.Width, picture.Height));
    for (const TFlagShape& shape : picture.Shapes) {
        DrawShape(p, shape);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(ToQColor(kFlagEdge));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, picture.Width - 1, picture.Height - 1));
    return pixmap;
}

QPixmap FlagButtonPicture(TFlag flag, int width, int height) {
    QPixmap picture(width, height);
    picture.fill(Qt::transparent);
    const QPixmap flagPicture = FlagPicture(flag);
    QPainter p(&picture);
    p.drawPixmap(0, (height - flagPicture.height()) / 2, flagPicture);
    return picture;
}

QPixmap FontButtonPicture() {
    QPixmap picture(16, 15);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    const auto letterT = [&p](int left, int top, const QColor& color) {
        p.fillRect(QRect(left, top, 11, 3), color);
        p.fillRect(QRect(left + 4, top + 3, 3, 9), color);
    };
    letterT(0, 0, QColor(0x80, 0x80, 0x80));
    letterT(5, 3, Qt::black);
    return picture;
}

QPixmap TumbraIconPicture(int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Drawn on the 128 x 128 grid of the SVG.
    p.scale(size / 128.0, size / 128.0);
    QLinearGradient face(0, 0, 0, 1);
    face.setCoordinateMode(QGradient::ObjectMode);
    face.setColorAt(0.0, QColor(0x3A, 0x3A, 0x3A));
    face.setColorAt(0.5, QColor(0x14, 0x14, 0x14));
    face.setColorAt(1.0, QColor(0x2C, 0x2C, 0x2C));
    for (const double left : {2.0, 68.0}) {
        p.setPen(QPen(QColor(0x5A, 0x5A, 0x5A), 2));
        p.setBrush(QColor(0x1E, 0x1E, 0x1E));
        p.drawRoundedRect(QRectF(left, 14, 58, 100), 6, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(face);
        p.drawRoundedRect(QRectF(left + 6, 22, 46, 84), 3, 3);
        // The T: a bar 34 wide and 10 high, its stem 10 wide down to 92.
        QPainterPath letter;
        const double x = left + 12;
        letter.moveTo(x, 34);
        letter.lineTo(x + 34, 34);
        letter.lineTo(x + 34, 44);
        letter.lineTo(x + 22, 44);
        letter.lineTo(x + 22, 92);
        letter.lineTo(x + 12, 92);
        letter.lineTo(x + 12, 44);
        letter.lineTo(x, 44);
        letter.closeSubpath();
        p.fillPath(letter, Qt::white);
        // The seam across the middle of the drum.
        p.fillRect(QRectF(left + 6, 63, 46, 2), QColor(0, 0, 0, 153));
    }
    return picture;
}

QIcon TumbraIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128}) {
        icon.addPixmap(TumbraIconPicture(size));
    }
    return icon;
}
