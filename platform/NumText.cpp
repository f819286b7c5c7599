// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/NumText.h"

#include "platform/Exception.h"
#include "platform/Fpu.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

QChar DecimalSeparator() {
    static const QChar sep = [] {
        const QString point = QLocale::system().decimalPoint();
        return point.size() == 1 ? point.at(0) : QChar('.');
    }();
    return sep;
}

QString FloatToStr(double value, QChar sep) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");

    // "%.14e" rounds correctly to 15 significant digits: d.dddddddddddddde[+-]x
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[16];
    int n = 0;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits[n++] = *p;
    const int exponent = std::atoi(p + 1);
    while (n > 1 && digits[n - 1] == '0')
        --n;

    QString out;
    out.reserve(24);
    if (negative)
        out += QLatin1Char('-');
    if (exponent >= -4 && exponent < 15) {
        if (exponent < 0) {
            out += QLatin1Char('0');
            out += sep;
            for (int i = -1; i > exponent; --i)
                out += QLatin1Char('0');
            out += QLatin1String(digits, n);
        } else {
            const int intDigits = exponent + 1;
            for (int i = 0; i < intDigits; ++i)
                out += QLatin1Char(i < n ? digits[i] : '0');
            if (n > intDigits) {
                out += sep;
                out += QLatin1String(digits + intDigits, n - intDigits);
            }
        }
    } else {
        out += QLatin1Char(digits[0]);
        if (n > 1) {
            out += sep;
            out += QLatin1String(digits + 1, n - 1);
        }
        out += QLatin1Char('E');
        out += QString::number(exponent);
    }
    return out;
}

QString FloatToStr(double value) {
    return FloatToStr(value, DecimalSeparator());
}

QString IntToStr(long long value) {
    return QString::number(value);
}

namespace {

// Checks the grammar and copies the number into 'out' with '.' as separator. Returns the length,
// or -1 when the text is not a number.
int Normalise(const char* b, const char* e, char sep, char* out, int cap) {
    while (b < e && *b == ' ')
        ++b;
    while (e > b && e[-1] == ' ')
        --e;
    int n = 0;
    auto put = [&](char c) {
        if (n >= cap)
            return false;
        out[n++] = c;
        return true;
    };
    if (b < e && (*b == '+' || *b == '-')) {
        if (!put(*b))
            return -1;
        ++b;
    }
    bool mantissa = false;
    bool seenSep = false;
    for (; b < e; ++b) {
        if (*b >= '0' && *b <= '9') {
            mantissa = true;
        } else if (*b == sep && !seenSep) {
            seenSep = true;
            mantissa = true; // a separator alone reads as 0
            if (!put('.'))
                return -1;
            continue;
        } else {
            break;
        }
        if (!put(*b))
            return -1;
    }
    if (!mantissa)
        return -1;
    if (b < e && (*b == 'e' || *b == 'E')) {
        ++b;
        if (!put('e'))
            return -1;
        if (b < e && (*b == '+' || *b == '-')) {
            if (!put(*b))
                return -1;
            ++b;
        }
        bool expDigits = false;
        for (; b < e && *b >= '0' && *b <= '9'; ++b) {
            expDigits = true;
            if (!put(*b))
                return -1;
        }
        if (!expDigits)
            return -1;
    }
    return b == e ? n : -1;
}

// For a number of Normalise's form out of the double range: whether it is too large rather than
// too close to zero. Its mantissa is not zero, so the power of ten of its first digit that is not
// 0, plus the exponent, says which.
bool TooLarge(const char* b, const char* e) {
    if (b < e && (*b == '+' || *b == '-'))
        ++b;
    while (b < e && *b == '0')
        ++b;
    long long scale = -1;
    for (; b < e && *b >= '0' && *b <= '9'; ++b)
        ++scale;
    if (scale < 0 && b < e && *b == '.') {
        for (++b; b < e && *b == '0'; ++b)
            --scale;
    }
    while (b < e && *b != 'e')
        ++b;
    long long exponent = 0;
    if (b < e) {
        ++b;
        const bool negative = b < e && *b == '-';
        if (b < e && (*b == '+' || *b == '-'))
            ++b;
        // Saturated: beyond a billion the number is out of range whichever way it points.
        for (; b < e; ++b)
            exponent = std::min(exponent * 10 + (*b - '0'), 1000000000LL);
        if (negative)
            exponent = -exponent;
    }
    return scale + exponent >= 0;
}

} // namespace

bool TryParseFloat(const char* begin, const char* end, char sep, double& out) {
    std::array<char, 128> small;
    int cap = int(small.size()) - 1;
    char* buf = small.data();
    std::string big;
    if (end - begin > cap) {
        big.resize(std::size_t(end - begin) + 8);
        buf = big.data();
        cap = int(big.size()) - 1;
    }
    const int n = Normalise(begin, end, sep, buf, cap);
    if (n < 0)
        return false;
    buf[n] = '\0';
    const char* first = buf;
    if (*first == '+')
        ++first;
    // "." or "-." or ".e5" reads as zero; from_chars wants a digit beside the point.
    double value = 0;
    const auto res = std::from_chars(first, buf + n, value);
    if (res.ec == std::errc() && res.ptr == buf + n) {
        out = value;
        return true;
    }
    if (res.ec == std::errc::result_out_of_range) {
        if (TooLarge(buf, buf + n))
            fpu::RaiseOverflow();
        // Too close to zero: zero of the number's sign, as the C library rounds it.
        out = buf[0] == '-' ? -0.0 : 0.0;
        return true;
    }
    // A separator without digits ("." or "-.e5") reads as zero.
    out = 0;
    return true;
}

double StrToFloat(QStringView text, QChar sep) {
    // Anything outside ASCII cannot belong to a number, so a narrow copy is exact. A separator
    // outside ASCII (some locales have one) stands in the copy as a control code, which no
    // number may contain otherwise.
    constexpr char kWideSep = '\x01';
    const bool wideSep = sep.unicode() >= 128;
    QByteArray ascii;
    ascii.reserve(text.size());
    bool plain = true;
    for (QChar c : text) {
        if (wideSep && c == sep) {
            ascii.append(kWideSep);
            continue;
        }
        if (c.unicode() >= 128 || (wideSep && c.unicode() == uchar(kWideSep))) {
            plain = false;
            break;
        }
        ascii.append(char(c.unicode()));
    }
    double value = 0;
    if (!plain || !TryParseFloat(ascii.constData(), ascii.constData() + ascii.size(),
                                 wideSep ? kWideSep : char(sep.unicode()), value))
        throw Exception(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

double StrToFloat(QStringView text) {
    return StrToFloat(text, DecimalSeparator());
}

QStringView TrimLeft(QStringView s) {
    qsizetype i = 0;
    while (i < s.size() && s[i].unicode() <= 32)
        ++i;
    return s.mid(i);
}

QStringView TrimRight(QStringView s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].unicode() <= 32)
        --n;
    return s.left(n);
}

QStringView Trim(QStringView s) {
    return TrimRight(TrimLeft(s));
}
