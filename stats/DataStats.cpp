#include "stats/DataStats.h"

#include "platform/Fpu.h"
#include "platform/NumText.h"

#include <charconv>
#include <cstdint>

void StatsAccumulator::Add(double value) {
    const double newSum = fpu::Store(fpu::Ext(sum) + fpu::Ext(value));
    if (first) {
        maxValue = value;
        minValue = value;
        first = false;
    } else {
        if (value > maxValue)
            maxValue = value;
        if (value < minValue)
            minValue = value;
    }
    ++count;
    sum = newSum;
}

double StatsAccumulator::Average() const {
    return fpu::Store(fpu::Div(fpu::Ext(sum), fpu::Ext(double(count))));
}

bool ReadStatsLine(QStringView line, QChar sep, double& value) {
    const QStringView text = Trim(line);
    if (text.isEmpty())
        return false;
    // Most lines are plain numbers (a minus, digits, one separator between digits): those go
    // straight to the conversion, which reads them as the general path would, and too short to
    // leave the double range.
    constexpr qsizetype kPlain = 32;
    const char16_t* src = text.utf16();
    const qsizetype n = text.size();
    if (n <= kPlain && sep.unicode() < 128) {
        char buf[kPlain];
        qsizetype i = 0;
        const bool negative = src[0] == u'-';
        if (negative)
            buf[i++] = '-';
        qsizetype whole = 0, fraction = 0;
        std::uint64_t digits = 0; // exact up to 19 of them
        bool seenSep = false;
        for (; i < n; ++i) {
            const char16_t c = src[i];
            if (c >= u'0' && c <= u'9') {
                buf[i] = char(c);
                digits = digits * 10 + (c - u'0');
                ++(seenSep ? fraction : whole);
            } else if (c == sep.unicode() && !seenSep) {
                buf[i] = '.';
                seenSep = true;
            } else {
                break;
            }
        }
        if (i == n && whole > 0 && (!seenSep || fraction > 0)) {
            // Digits and a power of ten that are both exact doubles: their quotient is the
            // correctly rounded value, as the conversion gives it.
            static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
            if (whole + fraction <= 19 && digits <= (std::uint64_t(1) << 53) && fraction <= 22) {
                const double v = double(digits) / kPowers[fraction];
                value = negative ? -v : v;
                return true;
            }
            const auto [end, error] = std::from_chars(buf, buf + n, value);
            if (error == std::errc() && end == buf + n)
                return true;
        }
    }
    // Numbers are ASCII; narrowing into a small buffer keeps the common case off the heap.
    // Anything else (very long digit strings, other characters, a separator outside ASCII)
    // takes the general conversion, which also words the error.
    char buf[128];
    if (n <= qsizetype(sizeof buf) && sep.unicode() < 128) {
        bool ascii = true;
        for (qsizetype i = 0; i < n; ++i) {
            if (src[i] >= 128) {
                ascii = false;
                break;
            }
            buf[i] = char(src[i]);
        }
        if (ascii && TryParseFloat(buf, buf + n, char(sep.unicode()), value))
            return true;
    }
    value = StrToFloat(text, sep);
    return true;
}

QStringList StatsResultLines(const StatsAccumulator& acc, QChar sep) {
    const double average = acc.Average();
    return {
        QStringLiteral("有效数据个数TotalDataCount=") + IntToStr(acc.count),
        QStringLiteral("数据最大值MaxValue=") + FloatToStr(acc.maxValue, sep),
        QStringLiteral("数据最小值MinValue=") + FloatToStr(acc.minValue, sep),
        QStringLiteral("数据总和TotalValue=") + FloatToStr(acc.sum, sep),
        QStringLiteral("数据平均值AveValue=") + FloatToStr(average, sep),
    };
}
