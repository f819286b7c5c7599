// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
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
        const PlainNumber number = ScanPlainNumber(src, src + n, sep.unicode());
        if (number.end == src + n && number.Complete()) {
            if (number.Exact(value))
                return true;
            char buf[kPlain];
            for (qsizetype i = 0; i < n; ++i)
                buf[i] = src[i] == sep.unicode() ? '.' : char(src[i]);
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
