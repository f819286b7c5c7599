// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AxisTicks.h"

#include "platform/Fpu.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using fpu::Ext;

namespace {

double Finite(double v) {
    if (std::isnan(v))
        return 0;
    return std::clamp(v, -DBL_MAX, DBL_MAX);
}

Ext Pow10(int exp) {
    return std::pow(Ext(10), Ext(exp));
}

// Plain doubles serve between these sizes; beyond them a range's width, or a chart's steps
// across it, would leave the double range or sink into subnormals.
constexpr Ext kLargest = 1e100L;
constexpr Ext kSmallest = 1e-100L;

int ScaleExpFor(Ext largest) {
    if (largest == 0 || (largest < kLargest && largest >= kSmallest))
        return 0;
    return int(std::floor(std::log10(largest)));
}

struct Span {
    Ext lo, hi;
};

// The values in shown units, widened where a chart could not tell its ends apart.
Span Widened(Ext lo, Ext hi) {
    const Ext size = std::max(std::fabs(lo), std::fabs(hi));
    if (hi - lo > size * 1e-9L)
        return {lo, hi};
    const Ext mid = (lo + hi) / 2;
    const Ext half = size > 0 ? size / 10 : 1;
    return {mid - half, mid + half};
}

Ext RoundStep(Ext raw) {
    const Ext e = std::floor(std::log10(raw));
    const Ext unit = std::pow(Ext(10), e);
    const Ext f = raw / unit;
    // A hair of tolerance: a quotient a rounding above 5 still takes 5.
    const Ext tol = 1 + 1e-12L;
    const Ext nice = f <= tol ? 1 : f <= 2 * tol ? 2 : f <= 5 * tol ? 5 : 10;
    return nice * unit;
}

AxisTicks Ticks(Span s, Ext step, int scaleExp) {
    AxisTicks t;
    t.scaleExp = scaleExp;
    const Ext first = std::floor(s.lo / step) * step;
    const Ext last = std::ceil(s.hi / step) * step;
    t.step = double(step);
    t.firstTick = double(first);
    t.min = std::min(double(first), double(s.lo));
    t.max = std::max(double(last), double(s.hi));
    return t;
}

Span ShownSpan(double lo, double hi, int scaleExp) {
    lo = Finite(lo);
    hi = Finite(hi);
    if (lo > hi)
        std::swap(lo, hi);
    const Ext unit = Pow10(scaleExp);
    return {Ext(lo) / unit, Ext(hi) / unit};
}

// The first multiple of the step from lo on; lo a rounding short of a multiple takes it.
Ext FirstTickFrom(Ext lo, Ext step) {
    return std::ceil(lo / step - 1e-9L) * step;
}

Span Widened(Span s) {
    return Widened(s.lo, s.hi);
}

} // namespace

double AxisTicks::Shown(double value) const {
    if (scaleExp == 0)
        return value;
    return double(Ext(Finite(value)) / Pow10(scaleExp));
}

int AxisTicks::TickCount() const {
    if (!(step > 0))
        return 0;
    return int(std::floor((Ext(max) - firstTick) / step + 1e-9L)) + 1;
}

QString AxisTicks::LabelFormat() const {
    const double largest = std::max(std::fabs(min), std::fabs(max));
    const int stepExp = int(std::floor(std::log10(step)));
    const int largestExp = largest > 0 ? int(std::floor(std::log10(largest))) : 0;
    if (largestExp < 6 && stepExp > -5) {
        const bool oneCharacter = stepExp >= 0 && min >= 0 && max < 10;
        return QStringLiteral("%.%1f").arg(oneCharacter ? 1 : std::max(0, -stepExp));
    }
    return QStringLiteral("%.%1g").arg(std::clamp(largestExp - stepExp + 1, 2, 15));
}

QString AxisTicks::TitleSuffix() const {
    return scaleExp == 0 ? QString() : QStringLiteral(" ×10^%1").arg(scaleExp);
}

AxisTicks AxisTicks::Padded(double lo, double hi, double fraction) const {
    AxisTicks t = *this;
    const Ext pad = (Ext(max) - min) * fraction;
    t.min = double(std::min(Ext(min), Ext(Shown(std::min(lo, hi))) - pad));
    t.max = double(std::max(Ext(max), Ext(Shown(std::max(lo, hi))) + pad));
    return t;
}

AxisTicks AxisTicks::Hugging(double lo, double hi, double fraction) const {
    const Span s = Widened(ShownSpan(lo, hi, scaleExp));
    const Ext pad = (s.hi - s.lo) * fraction;
    AxisTicks t = *this;
    t.min = double(s.lo - pad);
    t.max = double(s.hi + pad);
    t.firstTick = double(FirstTickFrom(t.min, step));
    return t;
}

AxisTicks RoundAxis(double lo, double hi, int ticks) {
    const int scaleExp =
        ScaleExpFor(std::max(std::fabs(Ext(Finite(lo))), std::fabs(Ext(Finite(hi)))));
    const Span s = Widened(ShownSpan(lo, hi, scaleExp));
    return Ticks(s, RoundStep((s.hi - s.lo) / std::max(1, ticks - 1)), scaleExp);
}

std::pair<AxisTicks, AxisTicks> EqualScaleAxes(double xLo, double xHi, double yLo, double yHi,
                                               double width, double height) {
    const Ext largest = std::max({std::fabs(Ext(Finite(xLo))), std::fabs(Ext(Finite(xHi))),
                                  std::fabs(Ext(Finite(yLo))), std::fabs(Ext(Finite(yHi)))});
    const int scaleExp = ScaleExpFor(largest);
    Span x = ShownSpan(xLo, xHi, scaleExp);
    Span y = ShownSpan(yLo, yHi, scaleExp);
    // A point or a line along one axis still needs a width: that of the other axis, or the
    // widening of a single value.
    const Ext size = std::max({std::fabs(x.lo), std::fabs(x.hi), std::fabs(y.lo), std::fabs(y.hi)});
    const Ext least = size > 0 ? size * 1e-9L : 0;
    if (x.hi - x.lo <= least && y.hi - y.lo <= least) {
        const Span w = Widened(std::min(x.lo, y.lo), std::max(x.hi, y.hi));
        const Ext half = (w.hi - w.lo) / 2;
        x = {(x.lo + x.hi) / 2 - half, (x.lo + x.hi) / 2 + half};
        y = {(y.lo + y.hi) / 2 - half, (y.lo + y.hi) / 2 + half};
    }
    width = std::max(width, 1.0);
    height = std::max(height, 1.0);
    const Ext perPixel = std::max((x.hi - x.lo) / width, (y.hi - y.lo) / height);
    const auto centred = [](Span s, Ext length) {
        const Ext mid = (s.lo + s.hi) / 2;
        return Span{mid - length / 2, mid + length / 2};
    };
    x = centred(x, perPixel * width);
    y = centred(y, perPixel * height);
    // One step for both, about five ticks along the shorter side.
    const Ext step = RoundStep(perPixel * std::min(width, height) / 4);
    AxisTicks tx = Ticks(x, step, scaleExp);
    AxisTicks ty = Ticks(y, step, scaleExp);
    // The ranges stay those of one scale; the ticks fall inside them.
    tx.min = double(x.lo);
    tx.max = double(x.hi);
    ty.min = double(y.lo);
    ty.max = double(y.hi);
    tx.firstTick = double(FirstTickFrom(x.lo, step));
    ty.firstTick = double(FirstTickFrom(y.lo, step));
    return {tx, ty};
}
