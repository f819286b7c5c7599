// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/GraphPaper.h"
#include "platform/Exception.h"

#include <QTest>

#include <cmath>
#include <random>

using namespace lab;

Q_DECLARE_METATYPE(std::vector<double>)

namespace {

std::vector<GraphPoint> Points(const std::vector<double>& x, const std::vector<double>& y,
                               double uy) {
    std::vector<GraphPoint> points;
    for (std::size_t i = 0; i < x.size(); ++i)
        points.push_back({x[i], y[i], 0, uy});
    return points;
}

} // namespace

class TestGraphPaper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scales_data();
    void scales();
    void fillAtLeastHalf();
    void readOff_data();
    void readOff();
    void badInput();
    void ofFit_data();
    void ofFit();
};

// The scales worked out by hand: the finest of 1, 2, 5 × 10^k a centimetre whose axis, from the
// multiple of the scale at or below the lowest value (error bars included) to the one at or above
// the highest, fits in the area's whole centimetres.
void TestGraphPaper::scales_data() {
    QTest::addColumn<std::vector<double>>("x");
    QTest::addColumn<std::vector<double>>("y");
    QTest::addColumn<double>("uy");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("xScale"); // mantissa e exponent, origin count, length cm
    QTest::addColumn<QString>("yScale");
    QTest::addColumn<QString>("yFirstLabels");

    QTest::newRow("spring on A4: 0.5 a cm on both")
        << std::vector<double>{1, 2, 3, 4, 5} << std::vector<double>{2.1, 4.0, 6.2, 7.9, 10.1}
        << 0.2 << 180.0 << 250.0 << "5e-1 2 8"
        << "5e-1 3 18"
        << "1.5 2.0 2.5";
    QTest::newRow("far from zero: axes start at the data")
        << std::vector<double>{100, 110, 120, 130, 140}
        << std::vector<double>{20.0, 20.8, 21.5, 22.2, 23.0} << 0.05 << 180.0 << 250.0 << "5e0 20 8"
        << "2e-1 99 17"
        << "19.8 20.0 20.2";
    QTest::newRow("near zero: the y axis starts at 0")
        << std::vector<double>{0.5, 1.5, 2.5, 3.5, 4.5}
        << std::vector<double>{0.02, 0.25, 0.46, 0.70, 0.90} << 0.01 << 180.0 << 250.0 << "5e-1 1 8"
        << "5e-2 0 19"
        << "0.00 0.05 0.10";
    QTest::newRow("negative values on a 10 cm square")
        << std::vector<double>{0, 2.5, 5, 7.5, 10}
        << std::vector<double>{-3.2, -2.0, -0.9, 0.3, 1.4} << 0.0 << 100.0 << 100.0 << "1e0 0 10"
        << "5e-1 -7 10"
        << "-3.5 -3.0 -2.5";
    QTest::newRow("large values in units of 10^5")
        << std::vector<double>{1, 2, 3} << std::vector<double>{2.0e5, 4.0e5, 6.0e5} << 0.0 << 180.0
        << 250.0 << "2e-1 5 10"
        << "2e4 10 20"
        << "2.0 2.2 2.4";
    QTest::newRow("small values in units of 10^-6")
        << std::vector<double>{1, 2, 3} << std::vector<double>{1.0e-5, 2.0e-5, 3.0e-5} << 0.0
        << 180.0 << 250.0 << "2e-1 5 10"
        << "1e-6 10 20"
        << "10 11 12";
}

void TestGraphPaper::scales() {
    QFETCH(std::vector<double>, x);
    QFETCH(std::vector<double>, y);
    QFETCH(double, uy);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QString, xScale);
    QFETCH(QString, yScale);
    QFETCH(QString, yFirstLabels);

    GraphPaperInput in;
    in.points = Points(x, y, uy);
    in.areaWidthMm = width;
    in.areaHeightMm = height;
    const GraphPaper g = MakeGraphPaper(in);
    auto text = [](const PaperAxis& a) {
        return QStringLiteral("%1e%2 %3 %4")
            .arg(a.mantissa)
            .arg(a.exponent)
            .arg(a.originCount)
            .arg(a.lengthCm);
    };
    QCOMPARE(text(g.x), xScale);
    QCOMPARE(text(g.y), yScale);
    QCOMPARE(QStringList({g.y.Label(0), g.y.Label(1), g.y.Label(2)}).join(QLatin1Char(' ')),
             yFirstLabels);
    QVERIFY(g.x.LengthMm() <= width && g.y.LengthMm() <= height);
    QVERIFY2(g.xFill >= 0.5 && g.yFill >= 0.5,
             qPrintable(QStringLiteral("fill %1 %2").arg(g.xFill).arg(g.yFill)));
    // Every centimetre line of the paper stands at its value exactly, both ways.
    for (const PaperAxis* a : {&g.x, &g.y})
        for (int c = 0; c <= a->lengthCm; ++c) {
            QCOMPARE(a->Mm(a->CmValue(c)), 10.0 * c);
            QCOMPARE(a->Value(10.0 * c), a->CmValue(c));
        }
    for (const GraphPoint& p : in.points) {
        QVERIFY(g.x.Mm(p.x) >= 0 && g.x.Mm(p.x) <= g.x.LengthMm());
        QVERIFY(g.y.Mm(p.y - uy) >= 0 && g.y.Mm(p.y + uy) <= g.y.LengthMm());
    }
}

// Over data of any size and place, on areas from 10 cm up, the points span at least half of
// each axis (the finest scale that failed had them over more than its room less two
// centimetres, and the next scale is at most 2.5 times coarser).
void TestGraphPaper::fillAtLeastHalf() {
    std::mt19937_64 rng(27);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 3000; ++trial) {
        const double scale = std::pow(10.0, -8 + 16 * unit(rng));
        const double centre = (unit(rng) - 0.3) * scale * 20;
        GraphPaperInput in;
        in.areaWidthMm = 100 + 100 * unit(rng);
        in.areaHeightMm = 100 + 180 * unit(rng);
        for (int i = 0; i < 2 + trial % 6; ++i)
            in.points.push_back({centre + scale * unit(rng), centre + scale * unit(rng), 0,
                                 scale * 0.05 * unit(rng)});
        const GraphPaper g = MakeGraphPaper(in);
        QVERIFY2(g.xFill >= 0.5 && g.yFill >= 0.5,
                 qPrintable(
                     QStringLiteral("trial %1: fill %2, %3").arg(trial).arg(g.xFill).arg(g.yFill)));
        QVERIFY(g.x.LengthMm() <= in.areaWidthMm && g.y.LengthMm() <= in.areaHeightMm);
    }
}

void TestGraphPaper::readOff_data() {
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<QString>("expected"); // x1 y1 x2 y2 as written; empty: only the properties

    // y = 2x on the spring data: the ends (1.0, 2.0) and (5.0, 10.0) lie within 2 mm of readings,
    // so the next centimetre lines in take their place.
    QTest::newRow("round line avoids the readings at the ends")
        << 0.0 << 2.0 << "1.50 3.000 4.50 9.000";
    QTest::newRow("fitted line") << 0.05 << 1.99 << QString();
    QTest::newRow("falling line") << 12.0 << -1.9 << QString();
}

void TestGraphPaper::readOff() {
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(QString, expected);
    GraphPaperInput in;
    in.points = Points({1, 2, 3, 4, 5}, {2.1, 4.0, 6.2, 7.9, 10.1}, 0.2);
    in.lines.push_back({a, b, QStringLiteral("best"), true});
    const GraphPaper g = MakeGraphPaper(in);
    QCOMPARE(g.readOffs.size(), std::size_t(1));
    const ReadOff& r = g.readOffs[0];
    QVERIFY(r.found);
    if (!expected.isEmpty())
        QCOMPARE(
            QStringList({r.p1.xText, r.p1.yText, r.p2.xText, r.p2.yText}).join(QLatin1Char(' ')),
            expected);
    for (const ReadOffPoint* p : {&r.p1, &r.p2}) {
        QVERIFY(std::abs(p->y - (a + b * p->x)) <= 1e-12 * std::abs(p->y) + 1e-12);
        QVERIFY(std::abs(p->readY - p->y) <= g.y.UnitsPerCm() / 200 * (1 + 1e-9));
        QCOMPARE(p->xText.toDouble(), p->x);
        QCOMPARE(p->yText.toDouble(), p->readY);
        // On the paper, away from its edges and from every reading.
        QVERIFY(g.x.Mm(p->x) >= 0 && g.x.Mm(p->x) <= g.x.LengthMm());
        QVERIFY(g.y.Mm(p->y) >= 2 && g.y.Mm(p->y) <= g.y.LengthMm() - 2);
        for (const GraphPoint& d : in.points)
            QVERIFY(std::hypot(g.x.Mm(d.x) - g.x.Mm(p->x), g.y.Mm(d.y) - g.y.Mm(p->y)) >= 3.5);
    }
    QVERIFY(g.x.Mm(r.p2.x) - g.x.Mm(r.p1.x) >= g.x.LengthMm() / 2);
    QCOMPARE(r.slope, (r.p2.readY - r.p1.readY) / (r.p2.x - r.p1.x));
    // Read to a tenth of a millimetre division over at least 4 cm, the slope is close to b.
    QVERIFY(std::abs(r.slope - b) <= 2 * g.y.UnitsPerCm() / 200 / (r.p2.x - r.p1.x) * (1 + 1e-9));
}

void TestGraphPaper::badInput() {
    GraphPaperInput in;
    QVERIFY_THROWS_EXCEPTION(Exception, MakeGraphPaper(in));
    in.points = Points({1, 2}, {1, NAN}, 0);
    try {
        MakeGraphPaper(in);
        QFAIL("no error for NaN");
    } catch (const Exception& e) {
        QVERIFY(e.Message().contains(QStringLiteral("not finite")));
    }
}

void TestGraphPaper::ofFit_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("weighted");
    QTest::addColumn<QString>("names");
    QTest::addColumn<bool>("bars");

    QTest::newRow("line: x and y with units, the data's u")
        << int(FitModel::Line) << false << "x / s|y / m" << true;
    QTest::newRow("exponential: ln y, no bars from u(y)")
        << int(FitModel::Exp) << false << "x / s|ln y" << false;
    QTest::newRow("exponential weighted: u(ln y) as fitted")
        << int(FitModel::Exp) << true << "x / s|ln y" << true;
    QTest::newRow("inverse: 1/x in the inverse unit")
        << int(FitModel::Inverse) << false << "1/x / (s)⁻¹|y / m" << true;
}

// The plot carries the fit's own coordinates and line, so the read-off slope is the fit's.
void TestGraphPaper::ofFit() {
    QFETCH(int, model);
    QFETCH(bool, weighted);
    QFETCH(QString, names);
    QFETCH(bool, bars);
    FitData data;
    data.x = {1, 2, 3, 4, 5};
    data.y = {2.7, 7.4, 20.1, 54.6, 148.4};
    data.u = {0.1, 0.3, 0.8, 2.0, 6.0};
    FitOptions options;
    options.model = static_cast<FitModel>(model);
    options.weighted = weighted;
    const FitResult fit = Fit(data, options);
    const GraphPaperPlot plot =
        GraphOfFit(fit, data, QStringLiteral("s"), QStringLiteral("m"), false);
    QCOMPARE(plot.xName + QLatin1Char('|') + plot.yName, names);
    QCOMPARE(plot.input.points.size(), data.x.size());
    for (std::size_t i = 0; i < data.x.size(); ++i) {
        QCOMPARE(plot.input.points[i].x, fit.X[i]);
        QCOMPARE(plot.input.points[i].y, fit.Y[i]);
        QCOMPARE(plot.input.points[i].uy, bars ? (weighted ? fit.U[i] : data.u[i]) : 0.0);
    }
    QCOMPARE(plot.input.lines.size(), std::size_t(1));
    QCOMPARE(plot.input.lines[0].a, fit.a);
    QCOMPARE(plot.input.lines[0].b, fit.b);
    QVERIFY(plot.input.lines[0].best);
    const GraphPaper g = MakeGraphPaper(plot.input);
    QVERIFY(g.readOffs[0].found);
    QVERIFY(std::abs(g.readOffs[0].slope - fit.b) <= 0.01 * std::abs(fit.b));
}

QTEST_GUILESS_MAIN(TestGraphPaper)
#include "tst_lab_graphpaper.moc"
