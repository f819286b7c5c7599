// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "elec/ElecState.h"
#include "platform/Exception.h"
#include "platform/NumText.h"

#include <QTest>

#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace {

using LD = long double;
constexpr LD kPi = std::numbers::pi_v<LD>;

// Coulomb's law written out independently: q1q2 / (4 pi eps eps0 s^2).
LD Coulomb(LD q1q2, LD eps, LD s2) {
    return q1q2 / (4 * kPi * eps * 8.85418781762e-12L * s2);
}

// The results in the order CalcForce stores them.
constexpr std::array kResults = {&ElecState::S,        &ElecState::F,  &ElecState::AngleXY,
                                 &ElecState::AngleXYZ, &ElecState::Fz, &ElecState::Fy,
                                 &ElecState::Fx};
constexpr std::array kResultNames = {"S", "F", "AngleXY", "AngleXYZ", "Fz", "Fy", "Fx"};

// Values no computation yields, so a field left alone is told apart from one rewritten.
constexpr std::array kOld = {17.0, 16.0, 14.0, 15.0, 13.0, 12.0, 11.0};

using Expected = std::array<LD, 7>; // S, F, AngleXY, AngleXYZ, Fz, Fy, Fx

bool Close(double got, LD want) {
    if (want == 0)
        return got == 0;
    return std::fabs(LD(got) - want) <= 4 * LD(DBL_EPSILON) * std::fabs(want);
}

} // namespace

Q_DECLARE_METATYPE(Expected)

class TestElecState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resetGivesDefaults();
    void calcForce_data();
    void calcForce();
    void calcF_data();
    void calcF();
    void calcFAgreesWithCalcForce();
    void rootsAreTakenInExtendedPrecision();
};

void TestElecState::resetGivesDefaults() {
    ElecState e;
    double* all[] = {&e.X1, &e.X2, &e.Y1, &e.Y2, &e.Z1, &e.Z2, &e.M1,  &e.M2,      &e.Q1,
                     &e.Q2, &e.Fx, &e.Fy, &e.Fz, &e.F,  &e.S,  &e.Eps, &e.AngleXY, &e.AngleXYZ};
    for (double* p : all)
        *p = -3.25;
    e.Reset();
    for (double* p : all)
        QCOMPARE(*p, p == &e.Eps ? 1.0 : 0.0);
}

void TestElecState::calcForce_data() {
    QTest::addColumn<QList<double>>("place"); // X1 Y1 Z1 X2 Y2 Z2
    QTest::addColumn<double>("q1");
    QTest::addColumn<double>("q2");
    QTest::addColumn<double>("eps");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("stored"); // how many results, in store order, the run wrote
    QTest::addColumn<Expected>("want");

    const LD r14 = std::sqrt(14.0L);
    const LD f = Coulomb(2, 1, 14);
    const LD axy = std::atan2(1.0L, 2.0L);
    const LD axyz = std::atan2(3.0L, std::sqrt(5.0L));
    const QString none;
    const QString div = QString::fromLatin1(kMsgDivByZero);
    const QString inv = QString::fromLatin1(kMsgInvalidOp);
    const QString ovf = QString::fromLatin1(kMsgOverflow);

    auto sample = [&](LD F, LD ax, LD az, LD sx, LD sy, LD sz) {
        return Expected{
            r14, F, ax, az, sz * 3 * F / LD(r14), sy * F / LD(r14), sx * 2 * F / LD(r14)};
    };

    QTest::newRow("data sample: like charges push particle 2 away")
        << QList<double>{0, 0, 0, 2, 1, 3} << 1.0 << 2.0 << 1.0 << none << 7
        << sample(f, axy, axyz, 1, 1, 1);
    QTest::newRow("unlike charges: force and components negative")
        << QList<double>{0, 0, 0, 2, 1, 3} << 1.0 << -2.0 << 1.0 << none << 7
        << sample(-f, axy, axyz, 1, 1, 1);
    QTest::newRow("particles exchanged: components and angles turn round")
        << QList<double>{2, 1, 3, 0, 0, 0} << 1.0 << 2.0 << 1.0 << none << 7
        << sample(f, std::atan2(-1.0L, -2.0L), -axyz, -1, -1, -1);
    QTest::newRow("particle 2 mirrored in X: only Fx flips")
        << QList<double>{0, 0, 0, -2, 1, 3} << 1.0 << 2.0 << 1.0 << none << 7
        << sample(f, std::atan2(1.0L, -2.0L), axyz, -1, 1, 1);
    QTest::newRow("Eps 2 halves force and components")
        << QList<double>{0, 0, 0, 2, 1, 3} << 1.0 << 2.0 << 2.0 << none << 7
        << sample(f / 2, axy, axyz, 1, 1, 1);
    QTest::newRow("negative Eps is computed with")
        << QList<double>{0, 0, 0, 2, 1, 3} << 1.0 << 2.0 << -1.0 << none << 7
        << sample(-f, axy, axyz, 1, 1, 1);

    const LD f5 = Coulomb(2, 1, 25);
    const LD h = kPi / 2;
    QTest::newRow("along +X") << QList<double>{0, 0, 0, 5, 0, 0} << 1.0 << 2.0 << 1.0 << none << 7
                              << Expected{5, f5, 0, 0, 0, 0, f5};
    QTest::newRow("along +Y") << QList<double>{0, 0, 0, 0, 5, 0} << 1.0 << 2.0 << 1.0 << none << 7
                              << Expected{5, f5, h, 0, 0, f5, 0};
    QTest::newRow("along +Z") << QList<double>{0, 0, 0, 0, 0, 5} << 1.0 << 2.0 << 1.0 << none << 7
                              << Expected{5, f5, 0, h, f5, 0, 0};
    QTest::newRow("along -X") << QList<double>{0, 0, 0, -5, 0, 0} << 1.0 << 2.0 << 1.0 << none << 7
                              << Expected{5, f5, kPi, 0, 0, 0, -f5};
    QTest::newRow("along -Z, unlike charges pull particle 2 up")
        << QList<double>{1, 1, 1, 1, 1, -4} << 1.0 << -2.0 << 1.0 << none << 7
        << Expected{5, -f5, 0, -h, f5, 0, 0};
    QTest::newRow("a hair off the Y axis")
        << QList<double>{0, 0, 0, 1e-300, 1, 0} << 1.0 << 2.0 << 1.0 << none << 7
        << Expected{1, Coulomb(2, 1, 1), h, 0, 0, Coulomb(2, 1, 1), Coulomb(2, 1, 1) * 1e-300L};

    const Expected s0 = {0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("every field at its default")
        << QList<double>{0, 0, 0, 0, 0, 0} << 0.0 << 0.0 << 1.0 << inv << 1 << s0;
    QTest::newRow("one point, charged")
        << QList<double>{1, 2, 3, 1, 2, 3} << 1.0 << 2.0 << 1.0 << div << 1 << s0;
    QTest::newRow("one point, one charge zero")
        << QList<double>{1, 2, 3, 1, 2, 3} << 0.0 << 5.0 << 1.0 << inv << 1 << s0;
    QTest::newRow("Eps 0") << QList<double>{0, 0, 0, 2, 1, 3} << 1.0 << 2.0 << 0.0 << div << 1
                           << Expected{r14, 0, 0, 0, 0, 0, 0};
    QTest::newRow("Eps 0, no charge") << QList<double>{0, 0, 0, 2, 1, 3} << 0.0 << 0.0 << 0.0 << inv
                                      << 1 << Expected{r14, 0, 0, 0, 0, 0, 0};
    QTest::newRow("distance too small for a double counts as one point")
        << QList<double>{0, 0, 0, 1e-200, 0, 0} << 1.0 << 2.0 << 1.0 << div << 1 << s0;
    QTest::newRow("force beyond the double range")
        << QList<double>{0, 0, 0, 1e-10, 0, 0} << 1e150 << 1e150 << 1.0 << ovf << 1
        << Expected{1e-10, 0, 0, 0, 0, 0, 0};
    QTest::newRow("distance beyond the double range")
        << QList<double>{-1e200, 0, 0, 1e200, 0, 0} << 1.0 << 2.0 << 1.0 << ovf << 0 << s0;
}

void TestElecState::calcForce() {
    QFETCH(QList<double>, place);
    QFETCH(double, q1);
    QFETCH(double, q2);
    QFETCH(double, eps);
    QFETCH(QString, error);
    QFETCH(int, stored);
    QFETCH(Expected, want);

    ElecState e;
    e.X1 = place[0], e.Y1 = place[1], e.Z1 = place[2];
    e.X2 = place[3], e.Y2 = place[4], e.Z2 = place[5];
    e.Q1 = q1, e.Q2 = q2, e.Eps = eps;
    e.M1 = 3, e.M2 = 4;
    for (size_t i = 0; i < kResults.size(); ++i)
        e.*kResults[i] = kOld[i];
    const ElecState before = e;

    QString message;
    try {
        e.CalcForce();
    } catch (const Exception& ex) {
        message = ex.Message();
    }
    QCOMPARE(message, error);

    for (size_t i = 0; i < kResults.size(); ++i) {
        const double got = e.*kResults[i];
        QVERIFY2(!std::isnan(got), kResultNames[i]);
        if (int(i) < stored)
            QVERIFY2(Close(got, want[i]), qPrintable(QStringLiteral("%1 = %2, expected %3")
                                                         .arg(QLatin1String(kResultNames[i]))
                                                         .arg(got, 0, 'g', 17)
                                                         .arg(double(want[i]), 0, 'g', 17)));
        else
            QVERIFY2(got == kOld[i], kResultNames[i]);
    }
    for (auto input : {&ElecState::X1, &ElecState::Y1, &ElecState::Z1, &ElecState::X2,
                       &ElecState::Y2, &ElecState::Z2, &ElecState::Q1, &ElecState::Q2,
                       &ElecState::M1, &ElecState::M2, &ElecState::Eps})
        QCOMPARE(e.*input, before.*input);
}

void TestElecState::calcF_data() {
    QTest::addColumn<double>("fx");
    QTest::addColumn<double>("fy");
    QTest::addColumn<double>("fz");
    QTest::addColumn<QString>("error");
    QTest::addColumn<double>("f"); // F afterwards

    QTest::newRow("force sample") << 0.0 << 2.0 << 0.0 << QString() << 2.0;
    QTest::newRow("3-4-12") << 3.0 << 4.0 << 12.0 << QString() << 13.0;
    QTest::newRow("negative components give a positive total")
        << -3.0 << -4.0 << -12.0 << QString() << 13.0;
    QTest::newRow("no force") << 0.0 << -0.0 << 0.0 << QString() << 0.0;
    // Rounded once, the root would be 302.47479233813846 (shown ...138).
    QTest::newRow("a root that rounds differently in one step and in two")
        << 301.0 << 29.0 << 7.0 << QString() << 302.47479233813851;
    QTest::newRow("square beyond the double range leaves F")
        << 1e200 << 0.0 << 0.0 << QString::fromLatin1(kMsgOverflow) << -7.0;
}

void TestElecState::calcF() {
    QFETCH(double, fx);
    QFETCH(double, fy);
    QFETCH(double, fz);
    QFETCH(QString, error);
    QFETCH(double, f);

    ElecState e;
    e.Fx = fx, e.Fy = fy, e.Fz = fz, e.F = -7;
    e.S = 5, e.AngleXY = 6, e.AngleXYZ = 7, e.X2 = 8;
    QString message;
    try {
        e.CalcF();
    } catch (const Exception& ex) {
        message = ex.Message();
    }
    QCOMPARE(message, error);
    QCOMPARE(e.F, f);
    QVERIFY(!std::signbit(e.F) || !error.isEmpty());
    QCOMPARE(e.Fx, fx);
    QCOMPARE(e.Fy, fy);
    QCOMPARE(e.Fz, fz);
    QCOMPARE(e.S, 5.0);
    QCOMPARE(e.AngleXY, 6.0);
    QCOMPARE(e.AngleXYZ, 7.0);
    QCOMPARE(e.X2, 8.0);
}

void TestElecState::calcFAgreesWithCalcForce() {
    // Unlike charges: CalcForce leaves F negative, the total from the components is its size.
    ElecState e;
    e.X2 = 2, e.Y2 = 1, e.Z2 = 3, e.Q1 = 1, e.Q2 = -2;
    e.CalcForce();
    const double force = e.F;
    QVERIFY(force < 0);
    e.CalcF();
    QCOMPARE(FloatToStr(e.F), FloatToStr(-force));
}

// S and dxy, like F above, are extended roots rounded to double when stored; in these placements
// each lands on the double next to the once-rounded root.
void TestElecState::rootsAreTakenInExtendedPrecision() {
    ElecState e;
    e.X2 = 301, e.Y2 = 29, e.Z2 = 7, e.Q1 = 1, e.Q2 = 1;
    e.CalcS();
    QCOMPARE(e.S, 302.47479233813851);
    QCOMPARE(FloatToStr(e.S), QStringLiteral("302.474792338139"));
    e.CalcForce();
    QCOMPARE(e.S, 302.47479233813851);

    // dxy is the root of 75^2 + 72^2 = 10809, seen through AngleXYZ = atan2(1, dxy).
    e.X2 = 75, e.Y2 = 72, e.Z2 = 1;
    e.CalcForce();
    const double twice = double(std::sqrt(10809.0L));
    const double once = std::sqrt(10809.0);
    QVERIFY(twice != once);
    QCOMPARE(e.AngleXYZ, double(std::atan2(1.0L, LD(twice))));
    QVERIFY(e.AngleXYZ != double(std::atan2(1.0L, LD(once))));
}

QTEST_GUILESS_MAIN(TestElecState)
#include "tst_elec_core.moc"
