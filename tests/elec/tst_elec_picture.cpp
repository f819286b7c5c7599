// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "elec/ForcePicture.h"

#include <QTest>

#include <cmath>

namespace {
struct Placement {
    double x1, y1, z1, x2, y2, z2, q1, q2;
};

constexpr double kLeft = 10, kTop = 20, kWidth = 400, kHeight = 300;

int Sign(double v, double scale) {
    return std::fabs(v) <= 1e-9 * scale ? 0 : (v > 0 ? 1 : -1);
}
} // namespace

Q_DECLARE_METATYPE(Placement)
Q_DECLARE_METATYPE(Interaction)

class ElecPictureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void arrows_data();
    void arrows();
    void particlesOnOneVerticalLine();
    void noForceNoArrows();
};

void ElecPictureTest::arrows_data() {
    QTest::addColumn<Placement>("placement");
    QTest::addColumn<Interaction>("interaction");

    QTest::newRow("data sample: like charges repel")
        << Placement{0, 0, 0, 2, 1, 3, 1, 2} << Interaction::Repulsion;
    QTest::newRow("unlike charges attract")
        << Placement{0, 0, 0, 2, 1, 3, 1, -2} << Interaction::Attraction;
    QTest::newRow("particles exchanged")
        << Placement{2, 1, 3, 0, 0, 0, 1, 2} << Interaction::Repulsion;
    QTest::newRow("mirrored into the third quadrant, attracting")
        << Placement{0, 0, 0, -2, -1, 3, -1, 2} << Interaction::Attraction;
    QTest::newRow("second quadrant, both negative")
        << Placement{1, 0, 0, -4, 2, 0, -1, -3} << Interaction::Repulsion;
    QTest::newRow("along the X axis")
        << Placement{0, 0, 0, 5, 0, 0, 1, -1} << Interaction::Attraction;
    QTest::newRow("along the Y axis")
        << Placement{0, 0, 0, 0, -5, 0, 1, 1} << Interaction::Repulsion;
    QTest::newRow("far from the origin, a metre apart")
        << Placement{1e9, 1e9, 0, 1e9 + 1, 1e9 - 0.5, 0, 2e-6, 3e-6} << Interaction::Repulsion;
    QTest::newRow("a hundredth of a nanometre apart")
        << Placement{0, 0, 0, 1e-11, 3e-12, 0, -1e-19, 1e-19} << Interaction::Attraction;
    QTest::newRow("mostly along Z: short arrows")
        << Placement{0, 0, 0, 0.01, 0.02, 50, 1, 1} << Interaction::Repulsion;
}

void ElecPictureTest::arrows() {
    QFETCH(Placement, placement);
    QFETCH(Interaction, interaction);

    ElecState e;
    e.X1 = placement.x1;
    e.Y1 = placement.y1;
    e.Z1 = placement.z1;
    e.X2 = placement.x2;
    e.Y2 = placement.y2;
    e.Z2 = placement.z2;
    e.Q1 = placement.q1;
    e.Q2 = placement.q2;
    e.CalcForce();
    const ForcePicture pic = LayOutForcePicture(e, kLeft, kTop, kWidth, kHeight);

    QCOMPARE(pic.interaction, interaction);
    QVERIFY(!pic.sameXYPoint);
    const double a2x = pic.tip2.x - pic.charge2.x, a2y = pic.tip2.y - pic.charge2.y;
    const double a1x = pic.tip1.x - pic.charge1.x, a1y = pic.tip1.y - pic.charge1.y;
    const double lineX = pic.charge2.x - pic.charge1.x, lineY = pic.charge2.y - pic.charge1.y;
    const double line = std::hypot(lineX, lineY);
    QVERIFY(line > 0);

    // The arrow on particle 2 points the way the signed components say (the picture's y points
    // down), the one on particle 1 the opposite way, equally long.
    QCOMPARE(Sign(a2x, line), Sign(e.Fx, std::fabs(e.F)));
    QCOMPARE(Sign(a2y, line), -Sign(e.Fy, std::fabs(e.F)));
    QVERIFY(std::fabs(a1x + a2x) <= 1e-9 * line);
    QVERIFY(std::fabs(a1y + a2y) <= 1e-9 * line);
    // Its length shows the share of the force in the x-y plane.
    const double share = std::hypot(e.Fx, e.Fy) / std::fabs(e.F);
    QVERIFY(std::fabs(std::hypot(a2x, a2y) - kArrowShare * share * line) <= 1e-9 * line);

    // Repulsion pushes particle 2 away from particle 1, attraction pulls it closer.
    const double along = a2x * lineX + a2y * lineY;
    QVERIFY(interaction == Interaction::Repulsion ? along > 0 : along < 0);
    // The charges stand as they do in the world, seen from above.
    QCOMPARE(Sign(lineX, line), Sign(e.X2 - e.X1, std::fabs(e.S)));
    QCOMPARE(Sign(lineY, line), -Sign(e.Y2 - e.Y1, std::fabs(e.S)));

    // Everything fits, and the picture fills the rectangle in one direction.
    double minX = kLeft + kWidth, maxX = kLeft, minY = kTop + kHeight, maxY = kTop;
    for (const PicturePoint& p : {pic.charge1, pic.charge2, pic.tip1, pic.tip2}) {
        QVERIFY(p.x >= kLeft - 1e-9 && p.x <= kLeft + kWidth + 1e-9);
        QVERIFY(p.y >= kTop - 1e-9 && p.y <= kTop + kHeight + 1e-9);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    QVERIFY(std::fabs(maxX - minX - kWidth) < 1e-6 || std::fabs(maxY - minY - kHeight) < 1e-6);
    QVERIFY(std::fabs((minX + maxX) / 2 - (kLeft + kWidth / 2)) < 1e-6);
    QVERIFY(std::fabs((minY + maxY) / 2 - (kTop + kHeight / 2)) < 1e-6);

    // Texts go beside the line, above it where it is not upright.
    QVERIFY(std::fabs(pic.side.x * lineX + pic.side.y * lineY) <= 1e-9 * line);
    QVERIFY(std::fabs(std::hypot(pic.side.x, pic.side.y) - 1) < 1e-12);
    QVERIFY(pic.side.y <= 0);
}

void ElecPictureTest::particlesOnOneVerticalLine() {
    ElecState e;
    e.X1 = e.X2 = 3;
    e.Y1 = e.Y2 = -1;
    e.Z2 = 2;
    e.Q1 = e.Q2 = 1;
    e.CalcForce();
    const ForcePicture pic = LayOutForcePicture(e, kLeft, kTop, kWidth, kHeight);
    QVERIFY(pic.sameXYPoint);
    QCOMPARE(pic.interaction, Interaction::Repulsion);
    for (const PicturePoint& p : {pic.charge1, pic.charge2, pic.tip1, pic.tip2}) {
        QCOMPARE(p.x, kLeft + kWidth / 2);
        QCOMPARE(p.y, kTop + kHeight / 2);
    }
}

void ElecPictureTest::noForceNoArrows() {
    ElecState e;
    e.X2 = 2;
    e.Y2 = 1;
    e.Q1 = 1; // Q2 = 0
    e.CalcForce();
    QCOMPARE(e.F, 0.0);
    const ForcePicture pic = LayOutForcePicture(e, kLeft, kTop, kWidth, kHeight);
    QCOMPARE(pic.interaction, Interaction::None);
    QCOMPARE(pic.tip1.x, pic.charge1.x);
    QCOMPARE(pic.tip1.y, pic.charge1.y);
    QCOMPARE(pic.tip2.x, pic.charge2.x);
    QCOMPARE(pic.tip2.y, pic.charge2.y);
    // The line alone fills the width: 2 by 1 in a 400 by 300 rectangle.
    QCOMPARE(pic.charge2.x - pic.charge1.x, kWidth);
    QCOMPARE(pic.charge1.y - pic.charge2.y, kWidth / 2);
}

QTEST_GUILESS_MAIN(ElecPictureTest)
#include "tst_elec_picture.moc"
