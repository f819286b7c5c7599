// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Exception.h"
#include "stats/DataStats.h"
#include "stats/InputValues.h"

#include <QTest>

#include <cstring>
#include <vector>

namespace {

// The lines read one by one, in order, as the statistics run reads them.
std::vector<double> ReadInOrder(const QString& text, QChar lineEnd, QChar sep) {
    std::vector<double> values;
    for (QStringView line : QStringView(text).split(lineEnd)) {
        double value = 0;
        if (ReadStatsLine(line, sep, value))
            values.push_back(value);
    }
    return values;
}

QString ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

// Enough lines to be read in many pieces: numbers of varied length, blank lines among them.
QString ManyLines(int n, QChar lineEnd, QChar sep) {
    QString text;
    for (int i = 0; i < n; ++i) {
        if (i % 7 == 3)
            text += QStringLiteral("  \t");
        else
            text += QStringLiteral(" %1%2%3").arg(i % 2 ? -i : i).arg(sep).arg(i % 1000);
        text += lineEnd;
    }
    return text;
}

} // namespace

class TstStatsValues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Small texts read in one piece, large ones in many: every value in order either way.
    void sameAsReadingInOrder_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("lineEnd");
        QTest::addColumn<QChar>("sep");
        const QChar lf(u'\n');
        const QChar ps = QChar::ParagraphSeparator;
        QTest::newRow("empty") << QString() << lf << QChar(u'.');
        QTest::newRow("only blank lines") << QStringLiteral("\n \n\t\n") << lf << QChar(u'.');
        QTest::newRow("last line without its end")
            << QStringLiteral("1\n\n2.5") << lf << QChar(u'.');
        QTest::newRow("many lines, editor's line ends")
            << ManyLines(300000, ps, QChar(u'.')) << ps << QChar(u'.');
        QTest::newRow("many lines, view's line ends, comma")
            << ManyLines(300000, lf, QChar(u',')) << lf << QChar(u',');
        // Lines the plain-number path takes and lines it hands on, side by side.
        const QString mixed =
            QStringLiteral(" 12.5\r\n-0\n\t-7 \n9007199254740993\n12345678901234567890\n0.1\n"
                           "1.0000000000000000000000001\n+3\n1e5\n 0012\r\n\r\n-0.000\n");
        QTest::newRow("plain and other numbers") << mixed << lf << QChar(u'.');
        QTest::newRow("plain and other numbers, comma")
            << QString(mixed).replace(u'.', u',') << lf << QChar(u',');
        QTest::newRow("separator outside ASCII")
            << QStringLiteral("1\u066B5\n2\n") << lf << QChar(u'\u066B');
        QString noEnd = ManyLines(200000, lf, QChar(u'.'));
        noEnd.chop(1);
        QTest::newRow("many lines, the last without its end") << noEnd << lf << QChar(u'.');
    }

    void sameAsReadingInOrder() {
        QFETCH(QString, text);
        QFETCH(QChar, lineEnd);
        QFETCH(QChar, sep);
        const std::vector<double> values = ReadStatsValues(text, lineEnd, sep);
        const std::vector<double> expected = ReadInOrder(text, lineEnd, sep);
        QCOMPARE(values.size(), expected.size());
        // To the bit: a minus zero stays one.
        for (std::size_t i = 0; i < values.size(); ++i)
            QVERIFY2(std::memcmp(&values[i], &expected[i], sizeof(double)) == 0,
                     qPrintable(QStringLiteral("value %1: %2, not %3")
                                    .arg(i)
                                    .arg(values[i], 0, 'g', 17)
                                    .arg(expected[i], 0, 'g', 17)));
    }

    // Two bad lines far apart: the first one's error, as a reading in order stops there.
    void firstBadLineInOrderIsTheError_data() {
        QTest::addColumn<int>("lines");
        QTest::newRow("one piece") << 50;
        QTest::newRow("many pieces") << 400000;
    }

    void firstBadLineInOrderIsTheError() {
        QFETCH(int, lines);
        QStringList all(lines, QStringLiteral("12.5"));
        all[lines / 3] = QStringLiteral(" abc ");
        all[lines - 2] = QStringLiteral("1e400");
        const QString text = all.join(QLatin1Char('\n'));
        QCOMPARE(ErrorOf([&] { ReadStatsValues(text, u'\n', u'.'); }),
                 QStringLiteral("'abc' is not a valid floating point value"));
        all[lines / 3] = QStringLiteral("1");
        const QString overflow = all.join(QLatin1Char('\n'));
        QCOMPARE(ErrorOf([&] { ReadStatsValues(overflow, u'\n', u'.'); }),
                 QStringLiteral("Floating point overflow"));
    }
};

QTEST_MAIN(TstStatsValues)
#include "tst_stats_values.moc"
