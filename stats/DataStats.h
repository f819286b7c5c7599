#pragma once

#include <QChar>
#include <QStringList>
#include <QStringView>

#include <cstdint>

// Summary statistics of a column of numbers, one per line.

// Count, maximum, minimum and sum of the values seen so far.
struct StatsAccumulator {
    std::int32_t count = 0;
    bool first = true;
    double maxValue = 0.0;
    double minValue = 0.0;
    double sum = 0.0;

    // Throws Exception("Floating point overflow") when the sum leaves the double range.
    void Add(double value);
    // sum / count; an empty accumulator is 0/0 and throws "Invalid floating point operation".
    double Average() const;
};

// The start of a plain number: a minus, digits, at most one separator between digits; reading
// stops at the first other character.
struct PlainNumber {
    const char16_t* end = nullptr; // the first character not read
    std::uint64_t digits = 0;      // exact for up to 19 of them
    int whole = 0, fraction = 0;   // digits before and after the separator
    bool negative = false, separator = false;

    // A number as the line reader takes it: digits before and, with a separator, after it.
    bool Complete() const { return whole > 0 && (!separator || fraction > 0); }
    // Where the digits and the power of ten are both exact doubles their quotient is the
    // correctly rounded value, as the general conversion gives it: then true and the value.
    bool Exact(double& value) const {
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        if (whole + fraction > 19 || digits > (std::uint64_t(1) << 53) || fraction > 22)
            return false;
        const double v = double(digits) / kPowers[fraction];
        value = negative ? -v : v;
        return true;
    }
};

inline PlainNumber ScanPlainNumber(const char16_t* p, const char16_t* end, char16_t sep) {
    PlainNumber number;
    if (p < end && *p == u'-') {
        number.negative = true;
        ++p;
    }
    for (; p < end; ++p) {
        const char16_t c = *p;
        if (c >= u'0' && c <= u'9') {
            number.digits = number.digits * 10 + (c - u'0');
            ++(number.separator ? number.fraction : number.whole);
        } else if (c == sep && !number.separator) {
            number.separator = true;
        } else {
            break;
        }
    }
    number.end = p;
    return number;
}

// Reads one input line: false for a blank line (only codes of 32 and below), else the value.
// A line that is not a number throws "'%s' is not a valid floating point value" quoting the
// trimmed line; a value beyond the double range throws "Floating point overflow".
// Lines of ordinary length are converted without allocating.
bool ReadStatsLine(QStringView line, QChar decimalSeparator, double& value);

// The five result lines: count, maximum, minimum, sum and average (which may throw, as above).
QStringList StatsResultLines(const StatsAccumulator& acc, QChar decimalSeparator);
