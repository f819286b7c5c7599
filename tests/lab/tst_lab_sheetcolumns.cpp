// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Experiment.h"
#include "lab/LineFit.h"

#include "tests/support/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>

// The table of an experiment sheet: calculated columns, successive differences, cells that
// give no number. Figures are exact fractions worked out beside each case.
namespace {

QByteArray J(const char* text) {
    return QByteArray(text).replace('\'', '"');
}

lab::ExperimentSheet Sheet(const QByteArray& quantities, const QByteArray& rest = "") {
    return lab::ParseExperiment(J("{'version': 2, 'quantities': [") + J(quantities.constData()) +
                                J("], 'results': [") + J(rest.constData()) +
                                J("], 'montecarlo': null}"));
}

const lab::ColumnEvaluation& Column(const std::vector<lab::ColumnEvaluation>& columns,
                                    const QString& name) {
    for (const lab::ColumnEvaluation& c : columns)
        if (c.name == name)
            return c;
    qFatal("no column %s", qPrintable(name));
}

bool Near(double actual, double expected, double relative) {
    return std::fabs(actual - expected) <= relative * std::max(1.0, std::fabs(expected));
}

} // namespace

class TstLabSheetColumns : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A calculated column's rows and the statistics of those rows, as a typed column's.
    void calculated_data() {
        QTest::addColumn<QByteArray>("quantities");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVector<double>>("rows");
        QTest::addColumn<double>("uB");
        QTest::newRow("square") << QByteArray("{'name': 't', 'readings': ['1.0', '2.0', '3.0']},"
                                              " {'name': 't2', 'unit': 's^2', 'formula': 't^2'}")
                                << QStringLiteral("t2") << QVector<double>{1, 4, 9} << 0.0;
        // A single value enters each row by its value; the column's own Δ is its Type B.
        QTest::newRow("with a constant and its own delta")
            << QByteArray("{'name': 'F', 'formula': 'm*g0', 'delta': 0.3},"
                          " {'name': 'm', 'readings': [0.5, 1, 1.5, 2]},"
                          " {'name': 'g0', 'value': 9.8, 'u': 0.01}")
            << QStringLiteral("F") << QVector<double>{4.9, 9.8, 14.7, 19.6} << 0.3 / std::sqrt(3.0);
        // Listed before what it rests on: the columns are worked out in the order they need.
        QTest::newRow("of calculated columns")
            << QByteArray("{'name': 'n', 'formula': '(n_add + n_sub)/2'},"
                          " {'name': 'n_add', 'formula': 'a + 1'},"
                          " {'name': 'n_sub', 'formula': 'a - 3 + _pi - pi'},"
                          " {'name': 'a', 'readings': [10, 20]}")
            << QStringLiteral("n") << QVector<double>{9, 19} << 0.0;
        QTest::newRow("differences of step 4")
            << QByteArray("{'name': 'L', 'unit': 'mm', 'readings': ['0.00', '1.10', '2.30', '3.30',"
                          " '4.50', '5.60', '6.70', '7.90']},"
                          " {'name': 'dL', 'differences': {'of': 'L', 'step': 4}, 'delta': 0.5,"
                          " 'distribution': 'triangular'}")
            << QStringLiteral("dL") << QVector<double>{4.5, 4.5, 4.4, 4.6} << 0.5 / std::sqrt(6.0);
        QTest::newRow("differences of a calculated column")
            << QByteArray(
                   "{'name': 'd', 'differences': {'of': 'x2', 'step': 1}},"
                   " {'name': 'x2', 'formula': 'x^2'}, {'name': 'x', 'readings': [1, 2, 3, 4]}")
            << QStringLiteral("d") << QVector<double>{3, 5, 7} << 0.0;
    }
    void calculated() {
        QFETCH(QByteArray, quantities);
        QFETCH(QString, column);
        QFETCH(QVector<double>, rows);
        QFETCH(double, uB);
        const std::vector<lab::ColumnEvaluation> columns = lab::EvaluateColumns(Sheet(quantities));
        const lab::ColumnEvaluation& c = Column(columns, column);
        QVERIFY2(c.Ok(), qPrintable(c.error));
        QCOMPARE(c.rows.size(), std::size_t(rows.size()));
        for (qsizetype j = 0; j < rows.size(); ++j)
            QVERIFY2(Near(c.rows[std::size_t(j)], rows[j], 1e-14),
                     qPrintable(QString::number(c.rows[std::size_t(j)], 'g', 17)));
        double mean = 0, squares = 0;
        for (double v : rows)
            mean += v / double(rows.size());
        for (double v : rows)
            squares += (v - mean) * (v - mean);
        const double n = double(rows.size()), s = std::sqrt(squares / (n - 1));
        QCOMPARE(c.stats.n, int(rows.size()));
        QVERIFY(Near(c.stats.mean, mean, 1e-14));
        QVERIFY(Near(c.stats.s, s, 1e-13));
        QVERIFY(Near(c.stats.uA, s / std::sqrt(n), 1e-13));
        QVERIFY(Near(c.stats.uB, uB, 1e-15));
        QVERIFY(Near(c.stats.u, std::hypot(s / std::sqrt(n), uB), 1e-13));
        QCOMPARE(c.stats.dofA, n - 1);
    }

    // The successive differences are those the line fit's method of differences takes.
    void differencesAsTheLineFit() {
        const QStringList typed = {"12.10", "13.95", "15.88", "17.71", "19.62",
                                   "21.49", "23.37", "25.20", "27.12", "28.95"};
        lab::FitData data;
        QByteArray readings;
        for (qsizetype i = 0; i < typed.size(); ++i) {
            data.x.push_back(double(i));
            data.y.push_back(typed[i].toDouble());
            data.line.push_back(i + 1);
            readings += (i ? ", '" : "'") + typed[i].toLatin1() + "'";
        }
        const lab::FitResult fit = lab::Fit(
            data, lab::FitOptions{lab::FitModel::Line, lab::FitMethod::Differences, false});
        const std::vector<lab::ColumnEvaluation> columns =
            lab::EvaluateColumns(Sheet("{'name': 'n', 'readings': [" + readings +
                                       "]}, {'name': 'd', 'differences': {'of': 'n', 'step': 5}}"));
        const lab::ColumnEvaluation& d = Column(columns, QStringLiteral("d"));
        QCOMPARE(d.rows.size(), fit.diffs.size());
        for (std::size_t i = 0; i < d.rows.size(); ++i)
            QCOMPARE(d.rows[i], fit.diffs[i].dy);
        QVERIFY(Near(d.stats.mean, fit.meanDiff, 1e-15));
        QVERIFY(Near(d.stats.s, fit.sDiff, 1e-14));
    }

    // A bad cell is named by column and row; what rests on it has no number, the rest computes.
    void cellErrors_data() {
        QTest::addColumn<QByteArray>("quantities");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a number")
            << QByteArray("{'name': 't', 'readings': ['1.50', '2.0', '1.2x', '3']}")
            << QStringLiteral("t") << 2
            << QStringLiteral("Column t, row 3: \"1.2x\" is not a number");
        QTest::newRow("empty") << QByteArray("{'name': 't', 'readings': ['1.50', '', '2', '3']}")
                               << QStringLiteral("t") << 1
                               << QStringLiteral("Column t, row 2: the cell is empty");
        QTest::newRow("rests on a bad cell")
            << QByteArray("{'name': 't', 'readings': ['1.50', '2.0', 'x', '3']},"
                          " {'name': 't2', 'formula': 't^2'}")
            << QStringLiteral("t2") << 2
            << QStringLiteral("Column t2, row 3: it rests on the same row of column t, which has "
                              "no number");
        QTest::newRow("formula not defined at a row")
            << QByteArray("{'name': 't', 'readings': [4, 1, 9]}, {'name': 'r', 'formula': "
                          "'sqrt(t - 2)'}")
            << QStringLiteral("r") << 1
            << QStringLiteral("Column r, row 2: the formula gives no finite number here");
        QTest::newRow("difference over a bad cell")
            << QByteArray("{'name': 'L', 'readings': [1, 2, 3, 'z', 5, 6]},"
                          " {'name': 'dL', 'differences': {'of': 'L', 'step': 3}}")
            << QStringLiteral("dL") << 0
            << QStringLiteral("Column dL, row 1: it rests on column L, row 4, which has no number");
        QTest::newRow("columns of different counts")
            << QByteArray("{'name': 'a', 'readings': [1, 2, 3]}, {'name': 'b', 'readings': [1, 2]},"
                          " {'name': 'c', 'formula': 'a*b'}")
            << QStringLiteral("c") << -1
            << QStringLiteral("Column c: column a has 3 readings and column b has 2");
        QTest::newRow("differences of too few")
            << QByteArray("{'name': 'L', 'readings': [1, 2, 3]},"
                          " {'name': 'dL', 'differences': {'of': 'L', 'step': 3}}")
            << QStringLiteral("dL") << -1
            << QStringLiteral("Column dL: differences of step 3 need more than 3 readings, and "
                              "column L has 3");
        QTest::newRow("formula's syntax")
            << QByteArray("{'name': 'a', 'readings': [1, 2]}, {'name': 'c', 'formula': 'a*(2'}")
            << QStringLiteral("c") << -1 << QStringLiteral("The formula of column c: Syntax error");
        QTest::newRow("one reading")
            << QByteArray("{'name': 'a', 'readings': [1]}") << QStringLiteral("a") << -1
            << QStringLiteral("a has 1 reading(s); Type A needs at least 2");
    }
    void cellErrors() {
        QFETCH(QByteArray, quantities);
        QFETCH(QString, column);
        QFETCH(int, row);
        QFETCH(QString, message);
        const lab::ExperimentSheet sheet =
            Sheet(quantities + ", {'name': 'w', 'readings': [2, 4]}",
                  "{'name': 'y', 'formula': '2*" + column.toLatin1() +
                      "'}, {'name': 'z', 'formula': 'w + 1'}");
        const lab::ExperimentEvaluation e = lab::EvaluateExperiment(sheet);
        const lab::ColumnEvaluation& c = Column(e.columns, column);
        QVERIFY(!c.Ok());
        QVERIFY2(c.error.contains(message), qPrintable(c.error));
        if (row >= 0) {
            QCOMPARE(c.cells.front().row, row);
            QVERIFY(std::isnan(c.rows[std::size_t(row)]));
        }
        // Chinese first, then English.
        QVERIFY(c.error.indexOf(QLatin1Char('\n')) < c.error.indexOf(message));
        const lab::ExperimentResult& y = e.results[0];
        QVERIFY(!y.Ok());
        QVERIFY2(y.error.contains(QStringLiteral("Result y: ") + message), qPrintable(y.error));
        QVERIFY(std::isnan(y.value) && std::isnan(y.u));
        QVERIFY(!e.Ok());
        // The result that needs no bad cell still computes.
        QVERIFY(e.results[1].Ok());
        QCOMPARE(e.results[1].value, 4.0);
        // Nothing typed is lost: the sheet saves as it was read.
        const lab::ExperimentSheet again = lab::ParseExperiment(lab::ExperimentToJson(sheet));
        QCOMPARE(lab::ExperimentToJson(again), lab::ExperimentToJson(sheet));
    }

    // Per result, not for the whole sheet: a formula's error leaves the others.
    void resultFormulaError() {
        const lab::ExperimentEvaluation e = lab::EvaluateExperiment(
            Sheet("{'name': 'a', 'value': 1, 'u': 0.1}",
                  "{'name': 'y', 'formula': 'a*m'}, {'name': 'z', 'formula': 'y + 1'},"
                  " {'name': 'v', 'formula': 'a + 1'}"));
        QVERIFY(e.results[0].error.endsWith(
            QStringLiteral("Result y: Unknown name \"m\" in the formula (character 3)")));
        QVERIFY(e.results[1].error.endsWith(
            QStringLiteral("Result z: it needs result y, which has no value")));
        QCOMPARE(e.results[2].value, 2.0);
        QCOMPARE(e.mutual.size(), std::size_t(3));
        QVERIFY(std::isnan(e.mutual[0].r));
    }

    void cycleOfColumns() {
        const QString error = ErrorOf([] {
            lab::EvaluateColumns(Sheet("{'name': 'a', 'readings': [1, 2]},"
                                       " {'name': 'p', 'formula': 'q + a'},"
                                       " {'name': 'q', 'formula': '2*p'}"));
        });
        QVERIFY2(
            error.contains(QStringLiteral("The calculated columns depend on each other in a cycle: "
                                          "p → q → p")),
            qPrintable(error));
    }

    // What the file holds is kept as written: readings as typed, the columns' rules, the title
    // and the notes.
    void roundTrip() {
        const QByteArray json =
            J("{'version': 2, 'title': '单摆 Simple pendulum', 'notes': 'L from the pivot',"
              " 'quantities': [{'name': 't', 'unit': 's', 'readings': ['10.00', '9.90', ' 10.1 ']},"
              " {'name': 't2', 'unit': 's^2', 'formula': 't^2', 'delta': 0.02},"
              " {'name': 'dt', 'unit': 's', 'differences': {'of': 't', 'step': 1}, 'u': 0.01}],"
              " 'results': [{'name': 'y', 'formula': 't2'}], 'montecarlo': null}");
        const lab::ExperimentSheet sheet = lab::ParseExperiment(json);
        QCOMPARE(sheet.title, QStringLiteral("单摆 Simple pendulum"));
        QCOMPARE(sheet.base.quantities[0].readingTexts, (QStringList{"10.00", "9.90", " 10.1 "}));
        const QJsonObject o = QJsonDocument::fromJson(lab::ExperimentToJson(sheet)).object();
        QCOMPARE(o.value("title").toString(), QStringLiteral("单摆 Simple pendulum"));
        QCOMPARE(o.value("notes").toString(), QStringLiteral("L from the pivot"));
        const QJsonArray q = o.value("quantities").toArray();
        QCOMPARE(q[0].toObject().value("readings").toArray(),
                 (QJsonArray{"10.00", "9.90", " 10.1 "}));
        QCOMPARE(q[1].toObject().value("formula").toString(), QStringLiteral("t^2"));
        QCOMPARE(q[1].toObject().value("delta").toDouble(), 0.02);
        QVERIFY(!q[1].toObject().contains("readings") && !q[1].toObject().contains("value"));
        QCOMPARE(q[2].toObject().value("differences").toObject(),
                 (QJsonObject{{"of", "t"}, {"step", 1}}));
        QCOMPARE(q[2].toObject().value("u").toDouble(), 0.01);
        const lab::ExperimentSheet again = lab::ParseExperiment(lab::ExperimentToJson(sheet));
        QCOMPARE(lab::ExperimentToJson(again), lab::ExperimentToJson(sheet));
        QCOMPARE(lab::EvaluateExperiment(again).results[0].u,
                 lab::EvaluateExperiment(sheet).results[0].u);
    }

    void badColumns_data() {
        QTest::addColumn<QByteArray>("quantities");
        QTest::addColumn<QString>("message");
        QTest::newRow("formula and readings")
            << QByteArray("{'name': 'a', 'formula': '1', 'readings': [1, 2]}")
            << QStringLiteral("a is a calculated column: it takes no readings or value");
        QTest::newRow("step 0") << QByteArray(
                                       "{'name': 'a', 'differences': {'of': 'b', 'step': 0}}")
                                << QStringLiteral("the differences of a must be");
        QTest::newRow("differences of nothing")
            << QByteArray("{'name': 'a', 'differences': {'of': 'b', 'step': 1}}")
            << QStringLiteral("Column a: the differences are of \"b\", which is no column");
    }
    void badColumns() {
        QFETCH(QByteArray, quantities);
        QFETCH(QString, message);
        QString error = ErrorOf([&] {
            const std::vector<lab::ColumnEvaluation> c = lab::EvaluateColumns(Sheet(quantities));
            if (!c.front().Ok())
                throw Exception(c.front().error);
        });
        QVERIFY2(error.contains(message), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TstLabSheetColumns)
#include "tst_lab_sheetcolumns.moc"
