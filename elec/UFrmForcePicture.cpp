// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "elec/UFrmForcePicture.h"

#include "elec/ForcePicture.h"
#include "platform/NumText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
struct Words {
    const char16_t* repulsion;
    const char16_t* attraction;
    const char16_t* none;
    const char16_t* arrows;
    const char16_t* vertical;
    const char16_t* plane;
};
const Words kChinese = {u"斥力（同号电荷）",
                        u"引力（异号电荷）",
                        u"无力（有一个电荷为0）",
                        u"箭头：两个粒子各自所受的力在XY平面内的分量",
                        u"两个粒子在XY平面上重合：力沿Z轴",
                        u"XY平面（从Z轴正方向看）"};
const Words kEnglish = {u"Repulsion (like charges)",
                        u"Attraction (unlike charges)",
                        u"No force (a charge is 0)",
                        u"Arrows: the force on each particle, its part in the x-y plane",
                        u"The particles coincide in the x-y plane: the force lies along Z",
                        u"The x-y plane, seen from above"};

QString W(const char16_t* text) {
    return QString::fromUtf16(text);
}

// Room around the fitted parts for the texts beside the charges and the caption above.
constexpr double kSideRoom = 150;
constexpr double kTopRoom = 120;
constexpr double kBottomRoom = 60;
constexpr double kChargeRadius = 13;

QColor ChargeColour(double q) {
    return q > 0 ? QColor(0xc0, 0x39, 0x2b) : q < 0 ? QColor(0x2c, 0x6f, 0xbb) : QColor(Qt::gray);
}

QString SignText(double q) {
    return q > 0 ? QStringLiteral("+") : q < 0 ? QStringLiteral("\u2212") : QStringLiteral("0");
}

QPointF P(const PicturePoint& p) {
    return {p.x, p.y};
}

// An arrow of the given picture vector from the rim of the charge at 'from'.
void DrawArrow(QPainter& painter, QPointF from, QPointF vector) {
    const double length = std::hypot(vector.x(), vector.y());
    if (length < 1)
        return;
    const QPointF unit = vector / length;
    const QPointF start = from + unit * kChargeRadius;
    const QPointF tip = start + vector;
    const QPointF normal(-unit.y(), unit.x());
    const double head = std::min(12.0, length * 0.6);
    painter.drawLine(start, tip - unit * head * 0.8);
    QPainterPath arrowHead;
    arrowHead.moveTo(tip);
    arrowHead.lineTo(tip - unit * head + normal * head * 0.45);
    arrowHead.lineTo(tip - unit * head - normal * head * 0.45);
    arrowHead.closeSubpath();
    painter.fillPath(arrowHead, painter.pen().color());
}

void DrawCharge(QPainter& painter, QPointF at, double q) {
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(ChargeColour(q));
    painter.drawEllipse(at, kChargeRadius, kChargeRadius);
    QFont bold = painter.font();
    bold.setBold(true);
    bold.setPixelSize(18);
    painter.save();
    painter.setFont(bold);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(at.x() - kChargeRadius, at.y() - kChargeRadius, 2 * kChargeRadius,
                            2 * kChargeRadius),
                     Qt::AlignCenter, SignText(q));
    painter.restore();
}

// The box of a text beside a point, 'gap' pixels away in the unit direction 'towards',
// whatever its size.
QRectF TextBeside(const QFontMetricsF& metrics, QPointF at, QPointF towards, double gap,
                  const QString& text) {
    const QRectF box = metrics.boundingRect(text);
    const double w = box.width() + 4, h = box.height();
    const double reach = gap + std::fabs(towards.x()) * w / 2 + std::fabs(towards.y()) * h / 2;
    const QPointF centre = at + towards * reach;
    return QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h);
}

bool Meets(const QRectF& box, const QList<QRectF>& taken) {
    for (const QRectF& other : taken)
        if (box.intersects(other))
            return true;
    return false;
}

// Moved the least way into 'bounds' (as far as it fits).
QRectF Within(QRectF box, const QRectF& bounds) {
    box.moveLeft(std::clamp(box.left(), bounds.left(),
                            std::max(bounds.left(), bounds.right() - box.width())));
    box.moveTop(std::clamp(box.top(), bounds.top(),
                           std::max(bounds.top(), bounds.bottom() - box.height())));
    return box;
}

QFont PictureFont(const QWidget* widget) {
    QFont font = widget->font();
    font.setPixelSize(13);
    return font;
}
} // namespace

ForcePictureView::ForcePictureView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Picture"));
    setMinimumSize(560, 360);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void ForcePictureView::SetPicture(const ElecState& computed, const ForcePictureTexts& texts) {
    state_ = computed;
    texts_ = texts;
    update();
}

void ForcePictureView::SetTexts(const ForcePictureTexts& texts) {
    texts_ = texts;
    update();
}

QStringList ForcePictureView::Caption() const {
    const Words& w = texts_.chinese ? kChinese : kEnglish;
    QStringList lines;
    lines << W(state_.F > 0 ? w.repulsion : state_.F < 0 ? w.attraction : w.none);
    lines << texts_.force + QLatin1Char('=') + FloatToStr(state_.F);
    lines << texts_.angleXY + QLatin1Char('=') + FloatToStr(state_.AngleXY);
    lines << texts_.angleXYZ + QLatin1Char('=') + FloatToStr(state_.AngleXYZ);
    return lines;
}

QRectF ForcePictureView::PartsArea() const {
    return QRectF(kSideRoom, kTopRoom, std::max(1.0, width() - 2 * kSideRoom),
                  std::max(1.0, height() - kTopRoom - kBottomRoom));
}

struct ForcePictureView::Placed {
    ForcePicture pic;
    QPointF c1, c2;
    QStringList lines;
    QList<QRectF> lineBoxes;
    QPointF origin; // of the small axes, bottom left
    QRectF axesBox;
    QString plane, distance, name1, name2;
    QRectF planeBox, distanceBox, name1Box, name2Box;
};

ForcePictureView::Placed ForcePictureView::Place() const {
    Placed at;
    const QFontMetricsF metrics(PictureFont(this));
    const Words& w = texts_.chinese ? kChinese : kEnglish;
    const QRectF area = PartsArea();
    const QRectF whole = QRectF(rect()).adjusted(2, 2, -2, -2);
    at.pic = LayOutForcePicture(state_, area.left(), area.top(), area.width(), area.height());
    const ForcePicture& pic = at.pic;

    at.lines = Caption();
    at.lines << W(pic.sameXYPoint ? w.vertical : w.arrows);
    at.distance = texts_.distance + QLatin1Char('=') + FloatToStr(state_.S);
    at.name1 = texts_.charge1 + QLatin1Char('=') + FloatToStr(state_.Q1);
    at.name2 = texts_.charge2 + QLatin1Char('=') + FloatToStr(state_.Q2);
    // Lines as tall as the tallest text: Chinese may come from another font than the rest, one
    // with more room above and below than the font's own line.
    double tallest = metrics.height();
    for (const QString& text : at.lines + QStringList{at.name1, at.name2})
        tallest = std::max(tallest, metrics.boundingRect(text).height());
    const double lineHeight = tallest + 2;

    // The caption, top left.
    double y = 8;
    for (const QString& line : at.lines) {
        at.lineBoxes << QRectF(10, y, std::min(metrics.horizontalAdvance(line) + 2, width() - 20.0),
                               lineHeight);
        y += lineHeight;
    }
    // Axes and the plane's legend, bottom left.
    at.origin = QPointF(24, height() - 20);
    at.axesBox = QRectF(at.origin.x() - 16, at.origin.y() - 56, 70, 64);
    at.plane = W(w.plane);
    at.planeBox = QRectF(90, height() - 30, metrics.horizontalAdvance(at.plane) + 2, 20);

    at.c1 = P(pic.charge1);
    at.c2 = P(pic.charge2);
    const QPointF side = P(pic.side);
    if (pic.sameXYPoint) {
        // One point seen from above: the two charges side by side, so that both show.
        at.c1 -= QPointF(kChargeRadius + 1, 0);
        at.c2 += QPointF(kChargeRadius + 1, 0);
    }
    QList<QRectF> taken = at.lineBoxes;
    taken << at.axesBox << at.planeBox;

    // The distance S on one side of the line between the charges.
    at.distanceBox = Within(TextBeside(metrics, (at.c1 + at.c2) / 2, side,
                                       pic.sameXYPoint ? kChargeRadius + 4 : 6, at.distance),
                            whole);
    taken << at.distanceBox;

    // The charges are named on the other side of the line, or on its side where the other one
    // would cover a text or leave the picture; one under the other when they coincide.
    const auto name = [&](QPointF charge, const QString& text) {
        const QRectF first = TextBeside(metrics, charge, -side, kChargeRadius + 4, text);
        QRectF box = first;
        if (Meets(first, taken) || !whole.contains(first)) {
            const QRectF second = TextBeside(metrics, charge, side, kChargeRadius + 4, text);
            if (!Meets(second, taken) && whole.contains(second))
                box = second;
        }
        box = Within(box, whole);
        taken << box;
        return box;
    };
    if (pic.sameXYPoint) {
        const QPointF under = (at.c1 + at.c2) / 2;
        at.name1Box = TextBeside(metrics, under, QPointF(0, 1), kChargeRadius + 4, at.name1);
        at.name2Box =
            TextBeside(metrics, under, QPointF(0, 1), kChargeRadius + 4 + lineHeight, at.name2);
    } else {
        at.name1Box = name(at.c1, at.name1);
        at.name2Box = name(at.c2, at.name2);
    }
    return at;
}

QList<QRectF> ForcePictureView::TextRects() const {
    const Placed at = Place();
    return at.lineBoxes + QList<QRectF>{at.planeBox, at.distanceBox, at.name1Box, at.name2Box};
}

void ForcePictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(PictureFont(this));
    const Placed at = Place();

    painter.setPen(Qt::black);
    for (qsizetype i = 0; i < at.lines.size(); ++i)
        painter.drawText(at.lineBoxes[i], Qt::AlignLeft | Qt::AlignVCenter, at.lines[i]);

    // Axes: x to the right, y up.
    painter.setPen(QPen(Qt::darkGray, 1));
    DrawArrow(painter, at.origin - QPointF(kChargeRadius, 0), QPointF(36, 0));
    DrawArrow(painter, at.origin + QPointF(0, kChargeRadius), QPointF(0, -36));
    painter.drawText(at.origin + QPointF(40, 4), QStringLiteral("x"));
    painter.drawText(at.origin + QPointF(-3, -42), QStringLiteral("y"));
    painter.drawText(at.planeBox, Qt::AlignLeft | Qt::AlignVCenter, at.plane);

    painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    painter.drawLine(at.c1, at.c2);
    painter.setPen(Qt::darkGray);
    painter.drawText(at.distanceBox, Qt::AlignCenter, at.distance);

    // Equal and opposite forces.
    painter.setPen(QPen(QColor(0x1e, 0x84, 0x49), 3));
    DrawArrow(painter, at.c1, P(at.pic.tip1) - at.c1);
    DrawArrow(painter, at.c2, P(at.pic.tip2) - at.c2);

    DrawCharge(painter, at.c1, state_.Q1);
    DrawCharge(painter, at.c2, state_.Q2);

    painter.setPen(Qt::black);
    painter.drawText(at.name1Box, Qt::AlignCenter, at.name1);
    painter.drawText(at.name2Box, Qt::AlignCenter, at.name2);
}

TFrmForcePicture::TFrmForcePicture(QWidget* owner) : CompanionWindow(owner) {
    setObjectName(QStringLiteral("FrmForcePicture"));
    setWindowTitle(QStringLiteral("图示Diagram"));
    Picture = new ForcePictureView(this);
    ShowsPicture(Picture, QStringLiteral("ForcePicture"));
    resize(760, 600);
}

void TFrmForcePicture::ShowPicture(const ElecState& computed, const ForcePictureTexts& texts) {
    Picture->SetPicture(computed, texts);
    show();
    raise();
    activateWindow();
}
