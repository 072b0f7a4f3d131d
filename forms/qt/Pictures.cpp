#include "Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

void Stripes(QPainter& p, const QSize& size, Qt::Orientation along,
             std::initializer_list<std::pair<int, QColor>> stripes) {
    int at = 0;
    for (const auto& [extent, color] : stripes) {
        if (along == Qt::Horizontal) {
            p.fillRect(QRect(0, at, size.width(), extent), color);
        } else {
            p.fillRect(QRect(at, 0, extent, size.height()), color);
        }
        at += extent;
    }
}

void UnitedKingdom(QPainter& p, const QSize& s) {
    const QColor blue(0x01, 0x21, 0x69), red(0xC8, 0x10, 0x2E);
    const double w = s.width(), h = s.height();
    p.fillRect(QRect(QPoint(0, 0), s), blue);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::white, h / 5.0, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(0, 0), QPointF(w, h));
    p.drawLine(QPointF(0, h), QPointF(w, 0));
    // The red saltire lies off centre, counterchanged about the white one.
    p.setPen(QPen(red, h / 15.0, Qt::SolidLine, Qt::FlatCap));
    const double o = h / 30.0;
    p.drawLine(QPointF(0, o), QPointF(w / 2, h / 2 + o));
    p.drawLine(QPointF(w / 2, h / 2 - o), QPointF(w, -o + 0.0));
    p.drawLine(QPointF(w, h - o), QPointF(w / 2, h / 2 - o));
    p.drawLine(QPointF(w / 2, h / 2 + o), QPointF(0, h + o));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, 6, s.width(), 6), Qt::white);
    p.fillRect(QRect(11, 0, 6, s.height()), Qt::white);
    p.fillRect(QRect(0, 7, s.width(), 4), red);
    p.fillRect(QRect(12, 0, 4, s.height()), red);
}

void Galicia(QPainter& p, const QSize& s) {
    const double w = s.width(), h = s.height();
    p.fillRect(QRect(QPoint(0, 0), s), Qt::white);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x00, 0x99, 0xCC));
    // A light blue band from the top left corner to the bottom right one.
    const double band = w / 5.0;
    p.drawPolygon(
        QPolygonF({QPointF(0, 0), QPointF(band, 0), QPointF(w, h), QPointF(w - band, h)}));
}

void Portugal(QPainter& p, const QSize& s) {
    Stripes(p, s, Qt::Vertical, {{11, QColor(0x00, 0x66, 0x00)}, {17, QColor(0xFF, 0x00, 0x00)}});
    p.setRenderHint(QPainter::Antialiasing, true);
    // The armillary sphere with the shield in front of it.
    p.setPen(QPen(QColor(0xFF, 0xE9, 0x00), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(11, 9), 4.5, 4.5);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(9, 6, 5, 6), Qt::white);
    p.fillRect(QRect(10, 7, 3, 4), QColor(0x00, 0x33, 0x99));
    p.setPen(QColor(0xFF, 0x00, 0x00));
    p.drawRect(QRect(9, 6, 4, 5));
}

}  // namespace

QPixmap FlagPicture(TFlag flag) {
    const bool thin = flag == TFlag::France || flag == TFlag::Germany || flag == TFlag::Italy;
    const QSize size(28, thin ? 17 : 18);
    QPixmap picture(size);
    QPainter p(&picture);
    switch (flag) {
        case TFlag::UnitedKingdom:
            UnitedKingdom(p, size);
            break;
        case TFlag::Galicia:
            Galicia(p, size);
            break;
        case TFlag::Spain:
            Stripes(p, size, Qt::Horizontal,
                    {{5, QColor(0xAA, 0x15, 0x1B)},
                     {8, QColor(0xF1, 0xBF, 0x00)},
                     {5, QColor(0xAA, 0x15, 0x1B)}});
            break;
        case TFlag::France:
            Stripes(
                p, size, Qt::Vertical,
                {{9, QColor(0x00, 0x26, 0x54)}, {10, Qt::white}, {9, QColor(0xCE, 0x11, 0x26)}});
            break;
        case TFlag::Germany:
            Stripes(p, size, Qt::Horizontal,
                    {{6, Qt::black}, {5, QColor(0xDD, 0x00, 0x00)}, {6, QColor(0xFF, 0xCE, 0x00)}});
            break;
        case TFlag::Italy:
            Stripes(
                p, size, Qt::Vertical,
                {{9, QColor(0x00, 0x92, 0x46)}, {10, Qt::white}, {9, QColor(0xCE, 0x2B, 0x37)}});
            break;
        case TFlag::Portugal:
            Portugal(p, size);
            break;
    }
    // A thin grey edge keeps the white parts apart from the button.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
    return picture;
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
