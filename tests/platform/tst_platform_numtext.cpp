// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Exception.h"
#include "platform/NumText.h"

#include <QTest>

#include <cfloat>
#include <cmath>
#include <numbers>

namespace {

// Parses 'text' through both entry points; they must agree on the value and on rejecting it.
struct Parsed {
    // Set when StrToFloat returns without throwing, so it reports the string entry point's
    // outcome; ParseBoth notes a difference from the byte entry point in 'error' instead.
    bool ok = false;
    double value = 0;
    QString error;
};

// StrToFloat's result is kept as the answer, and TryParseFloat's is checked against it. StrToFloat
// fails by throwing; TryParseFloat can return false or throw, and either leaves bytesOk false.
Parsed ParseBoth(const QString& text, QChar sep) {
    Parsed viaString;
    try {
        viaString.value = StrToFloat(text, sep);
        viaString.ok = true;
    } catch (const Exception& e) {
        viaString.error = e.Message();
    }
    // A separator such as U+066B does not fit the char argument below: the cast would cut it to
    // 0x6B, the letter k, and quite another grammar would be tested.
    if (sep.unicode() >= 128)
        return viaString; // the byte interface takes ASCII separators only
    // The parser gets a begin and an end pointer into this array, so it must outlive the call. The
    // end comes from size(), not from a terminator, which keeps a NUL inside the text part of the
    // input.
    const QByteArray bytes = text.toUtf8();
    // No row expects this number. If TryParseFloat returned true without writing a result, the
    // comparison below would see the difference.
    double viaBytes = -12345;
    bool bytesOk = false;
    QString bytesError;
    try {
        bytesOk = TryParseFloat(bytes.constData(), bytes.constData() + bytes.size(),
                                char(sep.unicode()), viaBytes);
    } catch (const Exception& e) {
        bytesError = e.Message();
    }
    // Values are compared only when the byte parser accepted the text, so the start value of
    // viaBytes does not matter after a rejection. The == takes 0.0 and -0.0 as equal, and its
    // negated form counts a NaN as a disagreement.
    if (viaString.ok != bytesOk || (bytesOk && !(viaBytes == viaString.value)))
        viaString.error = QStringLiteral("TryParseFloat disagrees on '%1'").arg(text);
    // Overflow must give the same message from both parsers. For malformed text the byte parser's
    // message is not compared, since it may just return false. A disagreement noted above starts
    // with another word and so is not overwritten here.
    if (viaString.error.startsWith(QLatin1String("Floating")) && bytesError != viaString.error)
        viaString.error = QStringLiteral("TryParseFloat gave '%1'").arg(bytesError);
    return viaString;
}

} // namespace

// Qt Test runs the slots in the order declared and calls a test once for each row of the _data
// slot that bears its name. The round trip has no such slot and loops over its own values.
class TestNumText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void floatToStr_data();
    void floatToStr();
    void strToFloatAccepts_data();
    void strToFloatAccepts();
    void strToFloatRejects_data();
    void strToFloatRejects();
    void strToFloatOverflow_data();
    void strToFloatOverflow();
    void roundTripOfShownText();
    void trim_data();
    void trim();
};

// The rows pin down the format: at most 15 significant digits, trailing zeros of the fraction
// dropped, fixed notation from 0.0001 up to below 1e15, and scientific notation outside that
// range. Cells must follow the order and types of the columns; a plain literal is stored as a
// QString.
void TestNumText::floatToStr_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QChar>("sep");
    QTest::addColumn<QString>("expected");
    const QChar dot('.');
    QTest::newRow("zero") << 0.0 << dot << "0";
    // The sign of a zero is not shown, although the double carries one.
    QTest::newRow("negative zero") << -0.0 << dot << "0";
    QTest::newRow("one") << 1.0 << dot << "1";
    QTest::newRow("minus one") << -1.0 << dot << "-1";
    QTest::newRow("hundred keeps its zeros") << 100.0 << dot << "100";
    QTest::newRow("one third") << 1.0 / 3 << dot << "0.333333333333333";
    QTest::newRow("two thirds rounds up") << 2.0 / 3 << dot << "0.666666666666667";
    // The sum is about 0.30000000000000004. Its stray 4 is the 17th significant digit, so rounding
    // to 15 removes it.
    QTest::newRow("0.1+0.2 shows 0.3") << 0.1 + 0.2 << dot << "0.3";
    QTest::newRow("0.0001 is fixed") << 0.0001 << dot << "0.0001";
    // Sixteen nines round at 15 digits to 1.00000000000000E-4, which moves the exponent from -5 to
    // -4. The notation must therefore be chosen after rounding; chosen before, it would give
    // scientific text.
    QTest::newRow("just below 0.0001 rounds into fixed") << 9.999999999999999e-5 << dot << "0.0001";
    QTest::newRow("0.00001 is scientific") << 0.00001 << dot << "1E-5";
    QTest::newRow("0.000015") << 0.000015 << dot << "1.5E-5";
    QTest::newRow("-0.000015") << -0.000015 << dot << "-1.5E-5";
    QTest::newRow("largest fixed") << 999999999999999.0 << dot << "999999999999999";
    QTest::newRow("1e14 fixed") << 1e14 << dot << "100000000000000";
    QTest::newRow("1e15 scientific") << 1e15 << dot << "1E15";
    // The same carry at the upper end: 15 digits turn this value into 1E15, one step past the
    // largest fixed number.
    QTest::newRow("rounds up to 1e15") << 999999999999999.9 << dot << "1E15";
    QTest::newRow("16 digits round to 15") << 123456789012345.6 << dot << "123456789012346";
    QTest::newRow("1e20") << 1e20 << dot << "1E20";
    QTest::newRow("-1e20") << -1e20 << dot << "-1E20";
    QTest::newRow("permittivity") << 8.85418781762e-12 << dot << "8.85418781762E-12";
    QTest::newRow("sqrt 3") << std::sqrt(3.0) << dot << "1.73205080756888";
    // The value 1.5707963267948966 rounds to 1.57079632679490 at 15 digits, and the final zero is
    // then dropped, leaving 14.
    QTest::newRow("pi/2 drops trailing zero") << std::numbers::pi / 2 << dot << "1.5707963267949";
    QTest::newRow("123456.789") << 123456.789 << dot << "123456.789";
    QTest::newRow("-123456.789") << -123456.789 << dot << "-123456.789";
    QTest::newRow("1e-300") << 1e-300 << dot << "1E-300";
    // The smallest positive double. It still gets 15 digits, though a subnormal this small holds
    // far less precision.
    QTest::newRow("subnormal") << 4.9406564584124654e-324 << dot << "4.94065645841247E-324";
    QTest::newRow("DBL_MAX") << DBL_MAX << dot << "1.79769313486232E308";
    QTest::newRow("-DBL_MAX") << -DBL_MAX << dot << "-1.79769313486232E308";
    const QChar comma(',');
    QTest::newRow("comma fixed") << -2.5 << comma << "-2,5";
    QTest::newRow("comma scientific") << 1.5e-5 << comma << "1,5E-5";
    QTest::newRow("comma integer has none") << 42.0 << comma << "42";
    QTest::newRow("separator outside ASCII") << 1.5 << QChar(0x066B) << QStringLiteral("1\u066B5");
}

void TestNumText::floatToStr() {
    QFETCH(double, value);
    QFETCH(QChar, sep);
    QFETCH(QString, expected);
    QCOMPARE(FloatToStr(value, sep), expected);
}

// These rows set how lenient the grammar is: spaces around the number, a sign, and either side of
// the separator left out. The expected doubles are literals or constant expressions, so the parser
// must round to the very same bits.
void TestNumText::strToFloatAccepts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("sep");
    QTest::addColumn<double>("expected");
    const QChar dot('.');
    QTest::newRow("integer") << "7" << dot << 7.0;
    QTest::newRow("leading zeros") << "007" << dot << 7.0;
    QTest::newRow("spaces around") << "   1.5  " << dot << 1.5;
    QTest::newRow("plus") << "+2" << dot << 2.0;
    QTest::newRow("minus") << "-2" << dot << -2.0;
    QTest::newRow("no integer part") << ".5" << dot << 0.5;
    QTest::newRow("no fraction part") << "5." << dot << 5.0;
    // A separator without digits counts as zero, whereas a sign without digits is rejected in the
    // other table.
    QTest::newRow("separator alone") << "." << dot << 0.0;
    QTest::newRow("exponent") << "1e5" << dot << 1e5;
    QTest::newRow("capital exponent, negative") << "1E-5" << dot << 1e-5;
    QTest::newRow("exponent with plus") << "1e+5" << dot << 1e5;
    QTest::newRow("everything") << " -1.25E+2 " << dot << -125.0;
    QTest::newRow("0.1 correctly rounded") << "0.1" << dot << 0.1;
    // This text has 152 characters, far more than the 17 digits that identify a double. Cutting it
    // short too early would land on a neighbour of 1.0 / 3.
    QTest::newRow("long mantissa") << "0." + QString(150, QLatin1Char('3')) << dot << 1.0 / 3;
    // Too small is not an error: a value below the subnormal range becomes zero, while 1e400
    // throws.
    QTest::newRow("underflow to zero") << "1e-400" << dot << 0.0;
    QTest::newRow("subnormal") << "4e-320" << dot << 4e-320;
    QTest::newRow("DBL_MAX") << "1.7976931348623157e308" << dot << DBL_MAX;
    const QChar comma(',');
    QTest::newRow("comma") << "1,5" << comma << 1.5;
    QTest::newRow("comma no integer part") << ",25" << comma << 0.25;
    QTest::newRow("comma with exponent") << "-1,5e3" << comma << -1500.0;
    // ParseBoth tests this row through StrToFloat alone, as the separator is not ASCII.
    QTest::newRow("separator outside ASCII") << QStringLiteral("1\u066B5") << QChar(0x066B) << 1.5;
}

void TestNumText::strToFloatAccepts() {
    QFETCH(QString, text);
    QFETCH(QChar, sep);
    QFETCH(double, expected);
    const Parsed p = ParseBoth(text, sep);
    QVERIFY2(p.ok, qPrintable(p.error));
    // Exact: QCOMPARE on doubles is fuzzy and treats every subnormal as zero.
    QVERIFY2(p.value == expected, qPrintable(QString::number(p.value, 'g', 17)));
}

// Texts that must fail as malformed. Many are accepted by common library parsers, such as inf,
// nan, hexadecimal numbers, or a tab or newline in front, so handing the text straight to one of
// those would break rows here.
void TestNumText::strToFloatRejects_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("sep");
    const QChar dot('.');
    QTest::newRow("empty") << "" << dot;
    QTest::newRow("space") << " " << dot;
    QTest::newRow("word") << "abc" << dot;
    QTest::newRow("two separators") << "1.2.3" << dot;
    QTest::newRow("other separator") << "1,5" << dot;
    QTest::newRow("exponent without digits") << "1e" << dot;
    QTest::newRow("exponent sign without digits") << "1e+" << dot;
    QTest::newRow("exponent without mantissa") << "e5" << dot;
    QTest::newRow("fractional exponent") << "1e5.5" << dot;
    QTest::newRow("two exponents") << "1e5e5" << dot;
    QTest::newRow("sign alone") << "-" << dot;
    QTest::newRow("double sign") << "--1" << dot;
    QTest::newRow("plus minus") << "+-1" << dot;
    QTest::newRow("space after sign") << "- 1" << dot;
    QTest::newRow("space inside") << "1 2" << dot;
    QTest::newRow("space before exponent") << "1 e5" << dot;
    QTest::newRow("leading tab") << "\t1" << dot;
    QTest::newRow("trailing tab") << "1\t" << dot;
    QTest::newRow("trailing newline") << "1\n" << dot;
    QTest::newRow("inf") << "inf" << dot;
    QTest::newRow("nan") << "nan" << dot;
    QTest::newRow("INF as FloatToStr would write it") << "INF" << dot;
    QTest::newRow("hexadecimal") << "0x10" << dot;
    QTest::newRow("thousands comma") << "1,000" << dot;
    QTest::newRow("thousands comma with point") << "1,000.5" << dot;
    // Unicode classes this character as a digit, but the grammar takes ASCII digits; in UTF-8 it
    // is three bytes.
    QTest::newRow("full-width digit") << QStringLiteral("１") << dot;
    QTest::newRow("Chinese after number") << QStringLiteral("1米") << dot;
    // The length of 3 is needed because a plain literal would end at the NUL. The octal escape
    // takes three digits at most, so the 2 after it is a character of its own.
    QTest::newRow("NUL inside") << QString::fromLatin1("1\0002", 3) << dot;
    const QChar comma(',');
    QTest::newRow("point with comma separator") << "1.5" << comma;
    QTest::newRow("thousands point with comma") << "1.000,5" << comma;
    QTest::newRow("point with a separator outside ASCII") << "1.5" << QChar(0x066B);
    // The literal is split because a hex escape swallows all hex digits that follow: unsplit, it
    // would mean the single code 0x15.
    QTest::newRow("control code with a separator outside ASCII") << "1\x01"
                                                                    "5"
                                                                 << QChar(0x066B);
}

void TestNumText::strToFloatRejects() {
    QFETCH(QString, text);
    QFETCH(QChar, sep);
    const Parsed p = ParseBoth(text, sep);
    QVERIFY2(!p.ok, qPrintable(QString::number(p.value)));
    // The message quotes the input as it came, with blanks, tabs and an inner NUL kept. The
    // comparison also fails if ParseBoth replaced the message after a disagreement.
    QCOMPARE(p.error, QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

// Overflow can come from the exponent or from digits alone: 400 nines make almost 1e400. The value
// 1.8e308 lies just above DBL_MAX, about 1.7977e308.
void TestNumText::strToFloatOverflow_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("1e400") << "1e400";
    QTest::newRow("-1e400") << "-1e400";
    QTest::newRow("just past DBL_MAX") << "1.8e308";
    QTest::newRow("many digits") << QString(400, QLatin1Char('9'));
}

void TestNumText::strToFloatOverflow() {
    QFETCH(QString, text);
    const Parsed p = ParseBoth(text, QLatin1Char('.'));
    QVERIFY(!p.ok);
    QCOMPARE(p.error, QStringLiteral("Floating point overflow"));
}

// Every number the program shows must read back as the same text.
void TestNumText::roundTripOfShownText() {
    const double values[] = {1.0 / 3, -2.0 / 7, 8.85418781762e-12,       6.02214076e23,
                             1e15,    0.0001,   4.9406564584124654e-324, 123456.789};
    for (const QChar sep : {QChar('.'), QChar(',')}) {
        for (const double v : values) {
            const QString shown = FloatToStr(v, sep);
            // Texts are compared, not doubles, because 15 digits may not restore the same bits:
            // 1.0 / 3 is shown as 0.333333333333333, which reads back as a slightly different
            // double but is shown the same again. Both calls need the same separator.
            QCOMPARE(FloatToStr(StrToFloat(shown, sep), sep), shown);
        }
    }
}

// Codes up to 32 are trimmed at the ends, control codes included, and blanks between other
// characters stay.
void TestNumText::trim_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("both");
    QTest::newRow("nothing to trim") << "a b"
                                     << "a b"
                                     << "a b"
                                     << "a b";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "";
    QTest::newRow("only blanks") << " \t\r\n"
                                 << ""
                                 << ""
                                 << "";
    // The literals are split before the letter a, which is a hex digit and would otherwise join
    // the escape in front of it.
    QTest::newRow("control codes and space") << QString::fromLatin1("\x01 \x1f"
                                                                    "a b"
                                                                    "\x20\x1f")
                                             << "a b \x1f"
                                             << QString::fromLatin1("\x01 \x1f"
                                                                    "a b")
                                             << "a b";
    // U+00A0 and U+3000 are spaces to Unicode, and QString::trimmed() would remove them. Here they
    // must survive on both sides.
    QTest::newRow("codes above 32 stay")
        << QStringLiteral("\u00a0!x!\u3000") << QStringLiteral("\u00a0!x!\u3000")
        << QStringLiteral("\u00a0!x!\u3000") << QStringLiteral("\u00a0!x!\u3000");
}

void TestNumText::trim() {
    QFETCH(QString, text);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QString, both);
    QCOMPARE(TrimLeft(text).toString(), left);
    QCOMPARE(TrimRight(text).toString(), right);
    QCOMPARE(Trim(text).toString(), both);
}

// Text functions need no window system, so this main creates a QCoreApplication and runs without a
// display.
QTEST_GUILESS_MAIN(TestNumText)
#include "tst_platform_numtext.moc"
