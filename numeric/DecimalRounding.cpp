// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/DecimalRounding.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace numeric {
namespace {

void Normalize(Decimal& d) {
    const auto first = d.digits.find_first_not_of('0');
    if (first == std::string::npos) {
        d.digits.clear();
        d.exponent = 0;
        d.negative = false;
        return;
    }
    d.digits.erase(0, first);
    while (d.digits.back() == '0') {
        d.digits.pop_back();
        ++d.exponent;
    }
}

// The significant digits a double carries for certain (DBL_DIG): no value is stated finer.
constexpr int kValueDigits = std::numeric_limits<double>::digits10;

} // namespace

Decimal ShownDecimal(double x) {
    // "%.14e" rounds correctly to 15 significant digits, d.dddddddddddddde[+-]x, as the number
    // text of the reports does; the separator is whatever the C locale has, so digits are read
    // and the rest skipped.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", x);
    Decimal d;
    const char* p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits += *p;
    const int e = std::atoi(p + (*p == 'e'));
    d.exponent = e - int(d.digits.size()) + 1;
    Normalize(d);
    return d;
}

Decimal RoundAt(const Decimal& d, int last, RoundingMode mode) {
    if (d.IsZero() || d.exponent >= last)
        return d;
    const int dropped = last - d.exponent;
    const int keep = int(d.digits.size()) - dropped;
    std::string kept = keep > 0 ? d.digits.substr(0, keep) : std::string();
    // The dropped digits, as many leading zeros as the kept part lies above the digits.
    const std::string tail = keep >= 0 ? d.digits.substr(keep) : std::string(-keep, '0') + d.digits;
    bool up = false;
    if (mode == RoundingMode::Up) {
        up = tail.find_first_not_of('0') != std::string::npos;
    } else {
        const char first = tail[0];
        const bool restNonZero = tail.find_first_not_of('0', 1) != std::string::npos;
        const bool lastOdd = !kept.empty() && (kept.back() - '0') % 2 == 1;
        up = first > '5' || (first == '5' && (restNonZero || lastOdd));
    }
    if (up) {
        int i = int(kept.size()) - 1;
        for (; i >= 0 && kept[i] == '9'; --i)
            kept[i] = '0';
        if (i >= 0)
            ++kept[i];
        else
            kept.insert(kept.begin(), '1');
    }
    Decimal r{d.negative, kept, last};
    Normalize(r);
    return r;
}

QString FixedText(const Decimal& d, int last, QChar sep) {
    std::string units = d.digits; // d in units of 10^last
    if (!units.empty())
        units.append(std::size_t(d.exponent - last), '0');
    QString out;
    if (d.negative && !d.IsZero())
        out += QLatin1Char('-');
    if (last >= 0) {
        out += units.empty() ? QStringLiteral("0") : QString::fromLatin1(units);
        if (!units.empty())
            out += QString(last, QLatin1Char('0'));
        return out;
    }
    const std::size_t decimals = std::size_t(-last);
    if (units.size() < decimals + 1)
        units.insert(0, decimals + 1 - units.size(), '0');
    out += QString::fromLatin1(units.substr(0, units.size() - decimals));
    out += sep;
    out += QString::fromLatin1(units.substr(units.size() - decimals));
    return out;
}

RoundedPair RoundPair(double value, double u, int digits, bool roundUp, int scale) {
    Decimal du = ShownDecimal(u);
    du.exponent -= scale;
    Decimal dv = ShownDecimal(value);
    if (!dv.IsZero())
        dv.exponent -= scale;
    if (digits < 1)
        digits = 1;
    int last = du.Msd() - digits + 1;
    const int finest = dv.IsZero() ? last : dv.Msd() - kValueDigits + 1;
    Decimal ru;
    if (last < finest) {
        // u lies below what the value's digits can show (a near-exact fit): the last digit the
        // value holds is kept, and u is raised to it rather than rounded away.
        last = finest;
        ru = RoundAt(du, last, RoundingMode::Up);
    } else {
        ru = RoundAt(du, last, roundUp ? RoundingMode::Up : RoundingMode::HalfEven);
        if (ru.Msd() > du.Msd())
            ++last; // 0.0996 -> 0.100: the carry's extra digit is a zero, dropped exactly
    }
    return {RoundAt(dv, last, RoundingMode::HalfEven), ru, last};
}

} // namespace numeric
