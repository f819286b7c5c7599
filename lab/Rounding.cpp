#include "lab/Rounding.h"

#include "platform/NumText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace lab {
namespace {

// ±digits × 10^exponent, digits without leading or trailing zeros; empty digits for zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;

    bool IsZero() const { return digits.empty(); }
    // Exponent of the most significant digit.
    int Msd() const { return exponent + int(digits.size()) - 1; }
};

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

// The shortest decimal that reads back to x (x finite).
Decimal FromDouble(double x) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    Decimal d;
    const char* p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    int fractionDigits = 0;
    bool afterPoint = false;
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        d.digits += *p;
        if (afterPoint)
            ++fractionDigits;
    }
    int e = 0;
    if (p < res.ptr && *p == 'e')
        std::from_chars(p + 1 + (p[1] == '+'), res.ptr, e);
    d.exponent = e - fractionDigits;
    Normalize(d);
    return d;
}

enum class Mode { HalfEven, Up };

// d rounded so that its last digit has exponent >= last.
Decimal RoundAt(const Decimal& d, int last, Mode mode) {
    if (d.IsZero() || d.exponent >= last)
        return d;
    const int dropped = last - d.exponent;
    const int keep = int(d.digits.size()) - dropped;
    std::string kept = keep > 0 ? d.digits.substr(0, keep) : std::string();
    // The dropped digits, as many leading zeros as the kept part lies above the digits.
    const std::string tail = keep >= 0 ? d.digits.substr(keep) : std::string(-keep, '0') + d.digits;
    bool up = false;
    if (mode == Mode::Up) {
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

// Fixed notation of d with its last digit at exponent 'last' (d.exponent >= last).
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

struct Rounded {
    Decimal value, u;
    int last = 0;
};

// The significant digits a double carries for certain (DBL_DIG): no value is stated finer.
constexpr int kValueDigits = std::numeric_limits<double>::digits10;

// Both rounded; 'scale' divides them by 10^scale first (exactly, on the digits).
Rounded RoundPair(double value, double u, int digits, bool roundUp, int scale) {
    Decimal du = FromDouble(u);
    du.exponent -= scale;
    Decimal dv = FromDouble(value);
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
        ru = RoundAt(du, last, Mode::Up);
    } else {
        ru = RoundAt(du, last, roundUp ? Mode::Up : Mode::HalfEven);
        if (ru.Msd() > du.Msd())
            ++last; // 0.0996 -> 0.100: the carry's extra digit is a zero, dropped exactly
    }
    return {RoundAt(dv, last, Mode::HalfEven), ru, last};
}

bool Roundable(double value, double u) {
    return std::isfinite(value) && std::isfinite(u) && u > 0;
}

} // namespace

RoundedResult RoundResult(double value, double u, int significantDigits, bool roundUp, QChar sep) {
    if (!Roundable(value, u))
        return {FloatToStr(value, sep), FloatToStr(u, sep), 0};
    const Rounded r = RoundPair(value, u, significantDigits, roundUp, 0);
    return {FixedText(r.value, r.last, sep), FixedText(r.u, r.last, sep), r.last};
}

RoundedResult RoundResult(double value, double u, int significantDigits, bool roundUp) {
    return RoundResult(value, u, significantDigits, roundUp, DecimalSeparator());
}

QString CoverageText(double k, QChar sep) {
    QString text = QStringLiteral("k = ");
    if (!std::isfinite(k) || k <= 0)
        return text + FloatToStr(k, sep);
    const Decimal d = FromDouble(k);
    const Decimal r = RoundAt(d, d.Msd() - 2, Mode::HalfEven);
    return text + FixedText(r, std::min(r.exponent, 0), sep);
}

QString ResultLine(const QString& name, double value, double U, const QString& unit,
                   const QString& coverage, int significantDigits, bool roundUp, QChar sep) {
    QString numbers;
    if (!Roundable(value, U)) {
        numbers = QStringLiteral("(%1 ± %2)").arg(FloatToStr(value, sep), FloatToStr(U, sep));
    } else {
        // A shared power of ten, that of the leading digit, where it saves placeholder zeros: for
        // numbers below 1E-3 (0.000123), and from 1E6 on where the kept place lies left of the
        // units (1230000). Near the units it could shorten nothing, so the text stays plain.
        const Rounded plain = RoundPair(value, U, significantDigits, roundUp, 0);
        const int top =
            plain.value.IsZero() ? plain.u.Msd() : std::max(plain.value.Msd(), plain.u.Msd());
        int scale = 0;
        if (top < -3 || (top >= 6 && plain.last > 0))
            scale = top;
        const Rounded r = scale ? RoundPair(value, U, significantDigits, roundUp, scale) : plain;
        numbers = QStringLiteral("(%1 ± %2)")
                      .arg(FixedText(r.value, r.last, sep), FixedText(r.u, r.last, sep));
        if (scale)
            numbers += QStringLiteral("E%1").arg(scale);
    }
    QString line = name + QStringLiteral(" = ") + numbers;
    if (!unit.isEmpty())
        line += QLatin1Char(' ') + unit;
    if (!coverage.isEmpty())
        line += QStringLiteral(", ") + coverage;
    return line;
}

QString RelativeUncertaintyText(double value, double U, int significantDigits, bool roundUp,
                                QChar sep) {
    if (!std::isfinite(value) || !std::isfinite(U) || value == 0 || U < 0)
        return QString();
    const double percent = U / std::fabs(value) * 100;
    if (!std::isfinite(percent))
        return QString();
    if (percent == 0)
        return QStringLiteral("0 %");
    const Decimal d = FromDouble(percent);
    int last = d.Msd() - std::max(significantDigits, 1) + 1;
    const Decimal r = RoundAt(d, last, roundUp ? Mode::Up : Mode::HalfEven);
    if (r.Msd() > d.Msd())
        ++last;
    if (r.Msd() < -3) {
        // A near-exact result: "4.6E-15 %", not a row of zeros.
        Decimal scaled = r;
        scaled.exponent -= r.Msd();
        return FixedText(scaled, last - r.Msd(), sep) + QStringLiteral("E%1 %").arg(r.Msd());
    }
    return FixedText(r, last, sep) + QStringLiteral(" %");
}

int ShownDigits(const RoundedResult& r) {
    qsizetype digits = 0;
    bool leading = true;
    for (QChar c : r.value) {
        if (!c.isDigit() || (leading && c == QLatin1Char('0')))
            continue;
        leading = false;
        ++digits;
    }
    return digits == 0 ? 0 : int(digits) - std::max(r.lastDecimalExponent, 0);
}

int IntermediateDigits(int chosen, double value, double u, int resultDigits, bool roundUp) {
    if (chosen == kFullPrecision)
        return 0;
    if (chosen > 0)
        return std::min(chosen, 14);
    int shown = 4;
    if (Roundable(value, u))
        shown =
            std::max(ShownDigits(RoundResult(value, u, resultDigits, roundUp, QLatin1Char('.'))),
                     resultDigits);
    return std::clamp(shown + 2, 3, 14);
}

QString SignificantText(double x, int significantDigits, QChar sep) {
    if (!std::isfinite(x) || x == 0 || significantDigits < 1 || significantDigits > 14)
        return FloatToStr(x, sep);
    const Decimal d = FromDouble(x);
    const Decimal r = RoundAt(d, d.Msd() - significantDigits + 1, Mode::HalfEven);
    // At most 14 digits: the number text's 15 show the rounded double's digits exactly.
    const std::string text = (r.negative ? "-" : "") + r.digits + "e" + std::to_string(r.exponent);
    double rounded = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), rounded);
    return FloatToStr(res.ec == std::errc() ? rounded : x, sep);
}

} // namespace lab
