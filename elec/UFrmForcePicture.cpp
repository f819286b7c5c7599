#include "elec/UFrmForcePicture.h"

#include "elec/ForcePicture.h"
#include "platform/Application.h"
#include "platform/NumText.h"
#include "platform/PictureFile.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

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

// Text centred on a point.
void DrawTextAt(QPainter& painter, QPointF centre, const QString& text) {
    const QRectF box = painter.fontMetrics().boundingRect(text);
    painter.drawText(QRectF(centre.x() - box.width() / 2 - 2, centre.y() - box.height() / 2,
                            box.width() + 4, box.height()),
                     Qt::AlignCenter, text);
}
} // namespace

ForcePictureView::ForcePictureView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Picture"));
    setMinimumSize(640, 480);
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

void ForcePictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(13);
    painter.setFont(font);
    const Words& w = texts_.chinese ? kChinese : kEnglish;
    const QRectF area = PartsArea();
    const ForcePicture pic =
        LayOutForcePicture(state_, area.left(), area.top(), area.width(), area.height());

    // The caption, top left.
    painter.setPen(Qt::black);
    const int lineHeight = painter.fontMetrics().height() + 2;
    int y = 8;
    QStringList lines = Caption();
    lines << W(pic.sameXYPoint ? w.vertical : w.arrows);
    for (const QString& line : lines) {
        painter.drawText(QRect(10, y, width() - 20, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         line);
        y += lineHeight;
    }

    // Axes, bottom left: x to the right, y up.
    const QPointF origin(24, height() - 20);
    painter.setPen(QPen(Qt::darkGray, 1));
    DrawArrow(painter, origin - QPointF(kChargeRadius, 0), QPointF(36, 0));
    DrawArrow(painter, origin + QPointF(0, kChargeRadius), QPointF(0, -36));
    painter.drawText(origin + QPointF(40, 4), QStringLiteral("x"));
    painter.drawText(origin + QPointF(-3, -42), QStringLiteral("y"));
    painter.drawText(QRectF(70, height() - 30, width() - 80, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     W(w.plane));

    const QPointF c1 = P(pic.charge1), c2 = P(pic.charge2);
    const QPointF side = P(pic.side);

    // The line between the charges with the distance S.
    painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    painter.drawLine(c1, c2);
    painter.setPen(Qt::darkGray);
    DrawTextAt(painter, (c1 + c2) / 2 + side * 16,
               texts_.distance + QLatin1Char('=') + FloatToStr(state_.S));

    // Equal and opposite forces.
    painter.setPen(QPen(QColor(0x1e, 0x84, 0x49), 3));
    DrawArrow(painter, c1, P(pic.tip1) - c1);
    DrawArrow(painter, c2, P(pic.tip2) - c2);

    DrawCharge(painter, c1, state_.Q1);
    DrawCharge(painter, c2, state_.Q2);
    painter.setPen(Qt::black);
    // Beside the charges, on the side of the line away from the distance; one above the other
    // when they coincide.
    const double offset = kChargeRadius + 14;
    const QPointF below = pic.sameXYPoint ? QPointF(0, 1) : -side;
    DrawTextAt(painter, c1 + below * offset,
               texts_.charge1 + QLatin1Char('=') + FloatToStr(state_.Q1));
    DrawTextAt(painter, c2 + below * (pic.sameXYPoint ? 2 * offset : offset),
               texts_.charge2 + QLatin1Char('=') + FloatToStr(state_.Q2));
}

TFrmForcePicture::TFrmForcePicture(QWidget* owner) : CompanionWindow(owner) {
    setObjectName(QStringLiteral("FrmForcePicture"));
    setWindowTitle(QStringLiteral("图示Diagram"));
    Picture = new ForcePictureView(this);
    BtnSavePicture = new QPushButton(QStringLiteral("保存图像Save Picture"), this);
    BtnSavePicture->setObjectName(QStringLiteral("BtnSavePicture"));
    BtnClose = new QPushButton(QStringLiteral("关闭&Close"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnSavePicture);
    buttons->addWidget(BtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Picture, 1);
    layout->addLayout(buttons);

    ConnectGuarded(BtnSavePicture, &QPushButton::clicked, this,
                   [this] { SavePictureAs(Picture, this, QStringLiteral("ForcePicture")); });
    ConnectGuarded(BtnClose, &QPushButton::clicked, this, [this] { close(); });
    resize(760, 600);
}

void TFrmForcePicture::ShowPicture(const ElecState& computed, const ForcePictureTexts& texts) {
    Picture->SetPicture(computed, texts);
    show();
    raise();
    activateWindow();
}
