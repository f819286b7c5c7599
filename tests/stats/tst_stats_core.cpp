// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Exception.h"
#include "platform/NumText.h"
#include "stats/DataStats.h"

#include <QTest>

#include <atomic>
#include <bit>
#include <cstdlib>
#include <new>

// Counts heap allocations so the conversion of ordinary lines can be shown to need none.
namespace {
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// The run without its window: blank lines skipped, every other line converted and counted.
QStringList Statistics(const QStringList& lines, QChar sep) {
    StatsAccumulator acc;
    for (const QString& line : lines) {
        double value = 0;
        if (ReadStatsLine(line, sep, value))
            acc.Add(value);
    }
    return StatsResultLines(acc, sep);
}

QStringList Five(const QString& count, const QString& max, const QString& min, const QString& sum,
                 const QString& ave) {
    return {
        QStringLiteral("有效数据个数TotalDataCount=") + count,
        QStringLiteral("数据最大值MaxValue=") + max, QStringLiteral("数据最小值MinValue=") + min,
        QStringLiteral("数据总和TotalValue=") + sum, QStringLiteral("数据平均值AveValue=") + ave};
}

} // namespace

class TstStatsCore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void run_data() {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QChar>("sep");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("error");
        const QChar point('.');
        const QString none;
        const QString notNumber = QStringLiteral("'%1' is not a valid floating point value");

        QTest::newRow("the ten sample lines")
            << QStringList{"10", "10.2", "11.5", "9.6", "7.8", "5.6", "1.1", "1.4", "2.7", "7.9"}
            << point << Five("10", "11.5", "1.1", "67.8", "6.78") << none;
        QTest::newRow("spaces, tabs and blank lines around the numbers")
            << QStringList{" 3 ", "\t4\t", "", "   ", "\t", "5\r", QString(QChar(0x1f)) + "6"}
            << point << Five("4", "6", "3", "18", "4.5") << none;
        QTest::newRow("a single value")
            << QStringList{"5"} << point << Five("1", "5", "5", "5", "5") << none;
        QTest::newRow("negatives ordered by value")
            << QStringList{"-5", "-2"} << point << Five("2", "-2", "-5", "-7", "-3.5") << none;
        QTest::newRow("signs, bare separator and exponents")
            << QStringList{"+.5e1", ".", "-1E-1", "2e+2"} << point
            << Five("4", "200", "-0.1", "204.9", "51.225") << none;
        QTest::newRow("too small a value becomes 0 silently")
            << QStringList{"1e-400"} << point << Five("1", "0", "0", "0", "0") << none;
        QTest::newRow("a digit string longer than any buffer")
            << QStringList{"1" + QString(150, '0')} << point
            << Five("1", "1E150", "1E150", "1E150", "1E150") << none;
        QTest::newRow("the user's decimal comma, both ways")
            << QStringList{"1,5", "2,5"} << QChar(',') << Five("2", "2,5", "1,5", "4", "2") << none;

        QTest::newRow("empty input") << QStringList{} << point << QStringList{}
                                     << QStringLiteral("Invalid floating point operation");
        QTest::newRow("only blank lines") << QStringList{"", " ", "\t\t"} << point << QStringList{}
                                          << QStringLiteral("Invalid floating point operation");
        QTest::newRow("a bad line after three numbers quotes the trimmed line")
            << QStringList{"1", "2", "3", " \tabc  "} << point << QStringList{}
            << notNumber.arg("abc");
        QTest::newRow("a point where the user writes a comma")
            << QStringList{"1.5"} << QChar(',') << QStringList{} << notNumber.arg("1.5");
        QTest::newRow("thousands separators are no part of a number")
            << QStringList{"1,000"} << point << QStringList{} << notNumber.arg("1,000");
        QTest::newRow("an exponent without digits")
            << QStringList{"1e"} << point << QStringList{} << notNumber.arg("1e");
        QTest::newRow("a space inside the number")
            << QStringList{"1 2"} << point << QStringList{} << notNumber.arg("1 2");
        QTest::newRow("wide digits are not ASCII digits")
            << QStringList{QStringLiteral("１２")} << point << QStringList{}
            << notNumber.arg(QStringLiteral("１２"));
        QTest::newRow("a long bad line is quoted whole")
            << QStringList{QString(140, '1') + "x"} << point << QStringList{}
            << notNumber.arg(QString(140, '1') + "x");
        QTest::newRow("a value beyond the double range")
            << QStringList{"1", "1e400"} << point << QStringList{}
            << QStringLiteral("Floating point overflow");
        QTest::newRow("a sum beyond the double range")
            << QStringList{"1e308", "1e308"} << point << QStringList{}
            << QStringLiteral("Floating point overflow");
    }

    void run() {
        QFETCH(QStringList, input);
        QFETCH(QChar, sep);
        QFETCH(QStringList, expected);
        QFETCH(QString, error);
        try {
            const QStringList lines = Statistics(input, sep);
            QVERIFY2(error.isEmpty(), qPrintable("no error, expected: " + error));
            QCOMPARE(lines, expected);
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), error);
        }
    }

    void equalValuesKeepTheFirstExtremes() {
        // -0 equals 0: neither extreme may move, and the one kept shows which came first.
        StatsAccumulator acc;
        acc.Add(0.0);
        acc.Add(-0.0);
        QVERIFY(!std::signbit(acc.maxValue));
        QVERIFY(!std::signbit(acc.minValue));
        QCOMPARE(acc.count, 2);
    }

    // Plain numbers take a shorter way than the rest: at its edges (digits beyond 2^53, many
    // places, the sign of zero, a separator without digits beside it) every line reads to the
    // bits the general reader gives.
    void plainNumbersReadAsTheGeneralReader_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QChar>("sep");
        const QChar point('.'), comma(',');
        const char* points[] = {"9007199254740992",
                                "9007199254740993",
                                "-9007199254740993",
                                "0.1",
                                "-0",
                                "-0.000",
                                "0.0000000000000000000001",
                                "0.00000000000000000000001",
                                "1234567890123456789",
                                "12345678901234567890",
                                "4.35",
                                "2.675",
                                "5.",
                                ".5",
                                "-",
                                "1.2.3",
                                "1,5",
                                "00000000000000000000000000000007.5",
                                "123456789012345678901234567890123",
                                "7.7656932377469144",
                                "3478407384404.41713"};
        for (const char* line : points)
            QTest::newRow(line) << QString::fromLatin1(line) << point;
        for (const char* line : {"1,5", "-0,25", "1.5", "1,,5"})
            QTest::newRow(qPrintable(QStringLiteral("comma %1").arg(QLatin1String(line))))
                << QString::fromLatin1(line) << comma;
    }
    void plainNumbersReadAsTheGeneralReader() {
        QFETCH(QString, line);
        QFETCH(QChar, sep);
        double value = 0;
        QString error;
        try {
            QVERIFY(ReadStatsLine(line, sep, value));
        } catch (const Exception& e) {
            error = e.Message();
        }
        try {
            const double expected = StrToFloat(line, sep);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            // To the bit: QCOMPARE on doubles is fuzzy, and blind to the sign of zero.
            QCOMPARE(std::bit_cast<quint64>(value), std::bit_cast<quint64>(expected));
        } catch (const Exception& e) {
            QCOMPARE(error, e.Message());
        }
    }

    void ordinaryLinesConvertWithoutAllocating() {
        const QString lines[] = {QStringLiteral("  -12.5e-3\t"), QStringLiteral("7"),
                                 QStringLiteral("123456.789012"), QStringLiteral("   ")};
        double sum = 0;
        const long before = gAllocations.load();
        for (const QString& line : lines) {
            double value = 0;
            if (ReadStatsLine(line, QChar('.'), value))
                sum += value;
        }
        const long allocations = gAllocations.load() - before;
        QCOMPARE(allocations, 0L);
        QCOMPARE(sum, -0.0125 + 7 + 123456.789012);
    }
};

QTEST_GUILESS_MAIN(TstStatsCore)
#include "tst_stats_core.moc"
