// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Rounding.h"

#include "numeric/DecimalRounding.h"
#include "platform/NumText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace lab {
namespace {

using numeric::Decimal;
using numeric::FixedText;
using numeric::RoundAt;
using numeric::RoundedPair;
using numeric::RoundingMode;
using numeric::RoundPair;
using numeric::ShownDecimal;

bool Roundable(double value, double u) {
    return std::isfinite(value) && std::isfinite(u) && u > 0;
}

} // namespace

RoundedResult RoundResult(double value, double u, int significantDigits, bool roundUp, QChar sep) {
    if (!Roundable(value, u))
        return {FloatToStr(value, sep), FloatToStr(u, sep), 0};
    const RoundedPair r = RoundPair(value, u, significantDigits, roundUp, 0);
    return {FixedText(r.value, r.last, sep), FixedText(r.u, r.last, sep), r.last};
}

QString CoverageText(double k, QChar sep) {
    QString text = QStringLiteral("k = ");
    if (!std::isfinite(k) || k <= 0)
        return text + FloatToStr(k, sep);
    const Decimal d = ShownDecimal(k);
    const Decimal r = RoundAt(d, d.Msd() - 2, RoundingMode::HalfEven);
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
        const RoundedPair plain = RoundPair(value, U, significantDigits, roundUp, 0);
        const int top =
            plain.value.IsZero() ? plain.u.Msd() : std::max(plain.value.Msd(), plain.u.Msd());
        int scale = 0;
        if (top < -3 || (top >= 6 && plain.last > 0))
            scale = top;
        const RoundedPair r =
            scale ? RoundPair(value, U, significantDigits, roundUp, scale) : plain;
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
    const Decimal d = ShownDecimal(percent);
    int last = d.Msd() - std::max(significantDigits, 1) + 1;
    const Decimal r = RoundAt(d, last, roundUp ? RoundingMode::Up : RoundingMode::HalfEven);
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
    const Decimal d = ShownDecimal(x);
    const Decimal r = RoundAt(d, d.Msd() - significantDigits + 1, RoundingMode::HalfEven);
    // At most 14 digits: the number text's 15 show the rounded double's digits exactly.
    const std::string text = (r.negative ? "-" : "") + r.digits + "e" + std::to_string(r.exponent);
    double rounded = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), rounded);
    return FloatToStr(res.ec == std::errc() ? rounded : x, sep);
}

} // namespace lab
