// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParticleFields.h"

#include "platform/Exception.h"

#include <QTest>

#include <cmath>

namespace {
using Operation = int (ParticleState::*)();

Operation OperationNamed(const QString& name) {
    static const QMap<QString, Operation> ops = {
        {"CalcXYZ", &ParticleState::CalcXYZ},       {"CalcVt", &ParticleState::CalcVt},
        {"CalcA", &ParticleState::CalcA},           {"CalcF", &ParticleState::CalcF},
        {"CalcTotalA", &ParticleState::CalcTotalA}, {"CalcTotalV", &ParticleState::CalcTotalV},
        {"CalcAllF", &ParticleState::CalcAllF},
    };
    return ops.value(name);
}

FieldValues With(FieldValues base, const FieldValues& changes) {
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        base[it.key()] = it.value();
    return base;
}

const QString kDivByZero = QString::fromLatin1(kMsgDivByZero);
const QString kInvalid = QString::fromLatin1(kMsgInvalidOp);
const QString kOverflow = QString::fromLatin1(kMsgOverflow);
const double kRoot3 = std::sqrt(3.0);
} // namespace

class ParticleCoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newRecord();
    void formulas_data();
    void formulas();
    void axisSteps();
    void report_data();
    void report();
};

void ParticleCoreTest::newRecord() {
    ParticleState p;
    for (const NamedField& f : kParticleFields)
        QVERIFY2(p.*f.member == 0.0, f.name);
    QVERIFY(p.bChinese);
    QVERIFY(p.Dialog == nullptr);

    // Reset leaves the dialog link alone.
    int dummy = 0;
    p.Dialog = reinterpret_cast<TFrmCalcParticle*>(&dummy);
    p.bChinese = false;
    p.X0 = 5;
    p.Reset();
    QCOMPARE(p.X0, 0.0);
    QVERIFY(p.bChinese);
    QVERIFY(p.Dialog == reinterpret_cast<TFrmCalcParticle*>(&dummy));
}

void ParticleCoreTest::formulas_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<FieldValues>("input");
    QTest::addColumn<FieldValues>("changed"); // every other field must stay as it was
    QTest::addColumn<QString>("error");

    const FieldValues sample = SampleValues();
    const FieldValues none;

    QTest::newRow("sample positions take half a*dt^2")
        << "CalcXYZ" << sample << FieldValues{{"Xt", 2.5}, {"Yt", 2.5}, {"Zt", 2.5}} << "";
    QTest::newRow("sample velocities")
        << "CalcVt" << sample << FieldValues{{"Vxt", 2}, {"Vyt", 2}, {"Vzt", 2}} << "";
    QTest::newRow("sample accelerations")
        << "CalcA" << sample << FieldValues{{"Ax", 0}, {"Ay", 0}, {"Az", 0}} << "";
    QTest::newRow("sample force magnitude")
        << "CalcF" << sample << FieldValues{{"F", kRoot3}} << "";
    QTest::newRow("sample acceleration magnitude")
        << "CalcTotalA" << sample << FieldValues{{"A", kRoot3}} << "";
    QTest::newRow("velocity magnitude uses the velocities at T")
        << "CalcTotalV" << With(sample, {{"Vx0", 7}, {"Vxt", 3}, {"Vyt", 4}, {"Vzt", 0}})
        << FieldValues{{"V", 5}} << "";
    QTest::newRow("forces from mass, then their magnitude")
        << "CalcAllF" << With(sample, {{"M", 2}, {"Ax", 1}, {"Ay", -2}, {"Az", 2}, {"Fx", 100}})
        << FieldValues{{"Fx", 2}, {"Fy", -4}, {"Fz", 4}, {"F", 6}} << "";
    QTest::newRow("3-4-0 force is 5")
        << "CalcF" << FieldValues{{"Fx", 3}, {"Fy", 4}} << FieldValues{{"F", 5}} << "";
    QTest::newRow("negative components, positive magnitude")
        << "CalcTotalA" << FieldValues{{"Ax", -3}, {"Az", -4}} << FieldValues{{"A", 5}} << "";

    const FieldValues backwards = {{"T0", 2}, {"T", 1},   {"Vx0", 1}, {"Ax", 1},
                                   {"Yt", 9}, {"Vyt", 9}, {"Ay", 9}};
    QTest::newRow("T before T0 runs the positions backwards")
        << "CalcXYZ" << backwards << FieldValues{{"Xt", -0.5}, {"Yt", 4.5}} << "";
    QTest::newRow("T before T0 gives the velocity of that moment")
        << "CalcVt" << backwards << FieldValues{{"Vxt", 0}, {"Vyt", -9}} << "";
    QTest::newRow("T before T0: the acceleration comes back")
        << "CalcA" << With(backwards, {{"Vxt", 0}, {"Vyt", 0}})
        << FieldValues{{"Ax", 1}, {"Ay", 0}, {"Az", 0}} << "";
    QTest::newRow("offsets and velocities per axis")
        << "CalcXYZ" << FieldValues{{"X0", 10}, {"Y0", -1}, {"Z0", 0.5}, {"Vy0", 3},
                                    {"Az", 4},  {"T0", 1},  {"T", 3}}
        << FieldValues{{"Xt", 10}, {"Yt", 5}, {"Zt", 8.5}} << "";
    // (1e308 - -1e308) lies beyond a double, but not beyond the extended intermediate.
    QTest::newRow("extended precision between the stored values")
        << "CalcA" << FieldValues{{"Vx0", -1e308}, {"Vxt", 1e308}, {"T", 4}, {"Ay", 9}}
        << FieldValues{{"Ax", 5e307}, {"Ay", 0}} << "";
    QTest::newRow("underflow passes silently")
        << "CalcTotalV" << FieldValues{{"Vxt", 1e-200}, {"V", 9}} << FieldValues{{"V", 0}} << "";

    QTest::newRow("CalcA on a new record") << "CalcA" << none << none << kInvalid;
    QTest::newRow("CalcA with T = T0 and different velocities")
        << "CalcA" << FieldValues{{"Vxt", 2}, {"Ax", 7}, {"Ay", 7}, {"Az", 7}} << none
        << kDivByZero;
    QTest::newRow("CalcA with T = T0 fails on X first")
        << "CalcA" << FieldValues{{"Vyt", 2}, {"Vzt", 2}} << none << kInvalid;
    QTest::newRow("position overflow on Y keeps X's first step")
        << "CalcXYZ"
        << FieldValues{{"X0", 5}, {"Vx0", 1}, {"Vy0", 1e300}, {"T", 1e10}, {"Yt", 7}, {"Zt", 7}}
        << FieldValues{{"Xt", 1e10}} << kOverflow;
    QTest::newRow("overflow adding Z0 keeps the earlier sums")
        << "CalcXYZ" << FieldValues{{"X0", 1}, {"Vx0", 1}, {"Z0", 1e308}, {"Vz0", 1e308}, {"T", 1}}
        << FieldValues{{"Xt", 2}, {"Yt", 0}, {"Zt", 1e308}} << kOverflow;
    QTest::newRow("time difference beyond a double")
        << "CalcXYZ" << FieldValues{{"T", 1e308}, {"T0", -1e308}, {"Xt", 3}} << none << kOverflow;
    QTest::newRow("velocity overflow on Z")
        << "CalcVt" << FieldValues{{"Vx0", 1}, {"Vy0", 2}, {"Vz0", 1e308}, {"Az", 1e308}, {"T", 1}}
        << FieldValues{{"Vxt", 1}, {"Vyt", 2}} << kOverflow;
    QTest::newRow("force overflow on Y keeps Fx and skips F")
        << "CalcAllF" << FieldValues{{"M", 1e300}, {"Ax", 1}, {"Ay", 1e10}, {"Fy", 3}, {"F", 3}}
        << FieldValues{{"Fx", 1e300}} << kOverflow;
    QTest::newRow("magnitude overflow before the root")
        << "CalcF" << FieldValues{{"Fx", 1e200}, {"F", 3}} << none << kOverflow;
}

void ParticleCoreTest::formulas() {
    QFETCH(QString, operation);
    QFETCH(FieldValues, input);
    QFETCH(FieldValues, changed);
    QFETCH(QString, error);

    ParticleState p;
    Assign(p, input);
    QString raised;
    try {
        QCOMPARE((p.*OperationNamed(operation))(), 0);
    } catch (const Exception& e) {
        raised = e.Message();
    }
    QCOMPARE(raised, error);

    ParticleState expected;
    Assign(expected, input);
    Assign(expected, changed);
    for (const NamedField& f : kParticleFields) {
        const double actual = p.*f.member;
        const double want = expected.*f.member;
        QVERIFY2(actual == want, qPrintable(QStringLiteral("%1 is %2, expected %3")
                                                .arg(QLatin1String(f.name))
                                                .arg(actual, 0, 'g', 17)
                                                .arg(want, 0, 'g', 17)));
    }
}

void ParticleCoreTest::axisSteps() {
    ParticleState p;
    double out = 99;
    QCOMPARE(p.CalcAxisPos(1, 2, -3, &out), 0);
    QCOMPARE(out, 6.0); // 1*-3 + 0.5*2*9
    QCOMPARE(p.CalcAxisVt(1, 2, 5, 2, &out), 0);
    QCOMPARE(out, -5.0); // signed: (2-5)*2 + 1
    QCOMPARE(p.CalcAxisA(1, 4, -3, &out), 0);
    QCOMPARE(out, -1.0);
    QCOMPARE(p.CalcAxisF(3, -2, &out), 0);
    QCOMPARE(out, -6.0);
    // The steps use only their arguments.
    for (const NamedField& f : kParticleFields)
        QVERIFY2(p.*f.member == 0.0, f.name);
}

void ParticleCoreTest::report_data() {
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<FieldValues>("input");
    QTest::addColumn<QStringList>("values"); // in the report's row order

    const QStringList zeros(24, QStringLiteral("0"));
    const QStringList sample = {"1", "1", "1", "2", "2", "2", "1", "1", "1", "1", "1", "1",
                                "1", "1", "1", "1", "1", "1", "1", "0", "1", "1", "1", "1"};
    // Every field distinct, so that a row showing the wrong field is caught.
    const FieldValues distinct = {
        {"X0", 1.0 / 3}, {"Y0", 1e-5}, {"Z0", 1e20}, {"Xt", -2.5}, {"Yt", 4},   {"Zt", 5},
        {"Vx0", 6},      {"Vy0", 7},   {"Vz0", 8},   {"Vxt", 9},   {"Vyt", 10}, {"Vzt", 11},
        {"Ax", 12},      {"Ay", 13},   {"Az", 14},   {"Fx", 15},   {"Fy", 16},  {"Fz", 17},
        {"M", 18},       {"T0", 19},   {"T", 20},    {"F", 21},    {"A", 22},   {"V", 23}};
    const QStringList distinctText = {"0.333333333333333",
                                      "1E-5",
                                      "1E20",
                                      "-2.5",
                                      "4",
                                      "5",
                                      "6",
                                      "7",
                                      "8",
                                      "9",
                                      "10",
                                      "11",
                                      "15",
                                      "16",
                                      "17",
                                      "12",
                                      "13",
                                      "14",
                                      "18",
                                      "19",
                                      "20",
                                      "22",
                                      "21",
                                      "23"};

    for (bool chinese : {true, false}) {
        const char* lang = chinese ? "Chinese" : "English";
        QTest::addRow("new record, %s", lang) << chinese << FieldValues() << zeros;
        QTest::addRow("sample values, %s", lang) << chinese << SampleValues() << sample;
        QTest::addRow("distinct values, %s", lang) << chinese << distinct << distinctText;
    }
}

void ParticleCoreTest::report() {
    QFETCH(bool, chinese);
    QFETCH(FieldValues, input);
    QFETCH(QStringList, values);

    static const QStringList chineseLabels = {"初始X轴位置X0(m)=",
                                              "初始Y轴位置Y0(m)=",
                                              "初始Z轴位置Z0(m)=",
                                              "t时刻X轴位置Xt(m)=",
                                              "t时刻Y轴位置Yt(m)=",
                                              "t时刻Z轴位置Zt(m)=",
                                              "X轴初始速度Vx0(m/s)=",
                                              "Y轴初始速度Vy0(m/s)=",
                                              "Z轴初始速度Vz0(m/s)=",
                                              "X轴t时刻速度Vxt(m/s)=",
                                              "Y轴t时刻速度Vyt(m/s)=",
                                              "Z轴t时刻速度Vzt(m/s)=",
                                              "X轴受力Fx(N)=",
                                              "Y轴受力Fy(N)=",
                                              "Z轴受力Fz(N)=",
                                              "X轴加速度Ax(m/s^2)=",
                                              "Y轴加速度Ay(m/s^2)=",
                                              "Z轴加速度Az(m/s^2)=",
                                              "质量M(kg)=",
                                              "初始时刻T0(s)=",
                                              "计算时刻T(s)=",
                                              "总加速度A(m/s^2)=",
                                              "总受力F(N)=",
                                              "总速度V(m/s)="};
    static const QStringList englishLabels = {"init X axis position X0(m)=",
                                              "init Y axis position Y0(m)=",
                                              "init Z axis position Z0(m)=",
                                              "t moment X axis position Xt(m)=",
                                              "t moment Y axis position Yt(m)=",
                                              "t moment Z axis position Zt(m)=",
                                              "X axis init speed Vx0(m/s)=",
                                              "Y axis init speed Vy0(m/s)=",
                                              "Z axis init speed Vz0(m/s)=",
                                              "X axis t monent speed Vxt(m/s)=",
                                              "Y axis t moment speed Vyt(m/s)=",
                                              "Z axis t moment spedd Vzt(m/s)=",
                                              "X force Fx(N)=",
                                              "Y force Fy(N)=",
                                              "Z force Fz(N)=",
                                              "X acc Ax(m/s^2)=",
                                              "Y acc Ay(m/s^2)=",
                                              "Z acc Az(m/s^2)=",
                                              "Mass M(kg)=",
                                              "init moment T0(s)=",
                                              "Calc moment T(s)=",
                                              "Total Acc A(m/s^2)=",
                                              "Total Force F(N)=",
                                              "Total Speed V(m/s)="};
    const QStringList& labels = chinese ? chineseLabels : englishLabels;
    QString expected;
    for (int i = 0; i < 24; ++i)
        expected += labels[i] + values[i] + "\r\n";

    ParticleState p;
    Assign(p, input);
    p.bChinese = !chinese; // the caller's language counts, not the record's
    QCOMPARE(p.FormatParticleReport(chinese), expected);
}

QTEST_GUILESS_MAIN(ParticleCoreTest)
#include "tst_particle_core.moc"
