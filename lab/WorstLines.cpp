// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/WorstLines.h"

#include "platform/Exception.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace lab {

namespace {

[[noreturn]] void Fail(const QString& chinese, const QString& english) {
    throw Exception(chinese + QLatin1Char(' ') + english);
}

struct Point {
    double a, b;
};
// ca·a + cb·b ≤ d
struct HalfPlane {
    double ca, cb, d;
};

// Sutherland–Hodgman against one half-plane; a point within rounding of the edge counts as
// inside, so that a line touching a bar's end is kept.
std::vector<Point> Clip(const std::vector<Point>& poly, const HalfPlane& h) {
    std::vector<Point> out;
    const std::size_t m = poly.size();
    auto excess = [&](const Point& p) { return h.ca * p.a + h.cb * p.b - h.d; };
    auto tol = [&](const Point& p) {
        return 1e-12 * (std::fabs(h.d) + std::fabs(h.ca * p.a) + std::fabs(h.cb * p.b));
    };
    for (std::size_t k = 0; k < m; ++k) {
        const Point& P = poly[k];
        const Point& Q = poly[(k + 1) % m];
        const double eP = excess(P), eQ = excess(Q);
        const bool inP = eP <= tol(P), inQ = eQ <= tol(Q);
        if (inP)
            out.push_back(P);
        if (inP != inQ && std::fabs(eP - eQ) > 0) {
            const double t = eP / (eP - eQ);
            out.push_back({P.a + t * (Q.a - P.a), P.b + t * (Q.b - P.b)});
        }
    }
    return out;
}

struct Extremes {
    Point low, high;
};

std::optional<Extremes> ExtremeVertices(std::vector<Point> poly, const std::vector<HalfPlane>& hs) {
    for (const HalfPlane& h : hs) {
        poly = Clip(poly, h);
        if (poly.empty())
            return std::nullopt;
    }
    Extremes e{poly.front(), poly.front()};
    for (const Point& p : poly) {
        if (p.b > e.high.b)
            e.high = p;
        if (p.b < e.low.b)
            e.low = p;
    }
    return e;
}

} // namespace

WorstLines FindWorstLines(const std::vector<double>& x, const std::vector<double>& y,
                          const std::vector<double>& uy, const std::vector<double>& uxIn) {
    const std::size_t n = x.size();
    if (n < 2)
        Fail(QStringLiteral("作图法的直线至少需要2组数据。"),
             QStringLiteral("The worst lines need at least two readings."));
    if (uy.size() != n)
        Fail(QStringLiteral("最陡和最缓的直线需要第三列u(y)。"),
             QStringLiteral("The worst lines need u(y) in a third column."));
    const std::vector<double> ux = uxIn.empty() ? std::vector<double>(n, 0.0) : uxIn;
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            Fail(QStringLiteral("第%1组数据不是有限的数。").arg(i + 1),
                 QStringLiteral("Reading %1 is not a finite number.").arg(i + 1));
        if (!(uy[i] > 0) || !std::isfinite(uy[i]) || !(ux[i] >= 0) || !std::isfinite(ux[i]))
            Fail(QStringLiteral("第%1组数据的u(y)不大于0或u(x)小于0。").arg(i + 1),
                 QStringLiteral("Reading %1: u(y) must be greater than 0 and u(x) not below 0.")
                     .arg(i + 1));
    }
    const auto [lo, hi] = std::minmax_element(x.begin(), x.end());
    const std::size_t first = std::size_t(lo - x.begin()), last = std::size_t(hi - x.begin());
    const double gap = (x[last] - ux[last]) - (x[first] + ux[first]);
    if (!(gap > 0))
        Fail(QStringLiteral("第一个和最后一个误差框在x方向重叠，最陡的直线是竖直的。"),
             QStringLiteral("The first and the last error box overlap in x: the steepest line "
                            "would be vertical."));

    // A box in (a, b) that holds every line through the first and the last box.
    double yTop = -HUGE_VAL, yBottom = HUGE_VAL, xFar = 0;
    for (std::size_t i = 0; i < n; ++i) {
        yTop = std::max(yTop, y[i] + uy[i]);
        yBottom = std::min(yBottom, y[i] - uy[i]);
        xFar = std::max(xFar, std::fabs(x[i]) + ux[i]);
    }
    const double bBound = 2 * (yTop - yBottom) / gap;
    const double aBound = 2 * (std::max(std::fabs(yTop), std::fabs(yBottom)) + bBound * xFar);

    WorstLines w;
    std::optional<Extremes> best;
    for (const int sign : {1, -1}) {
        // This half: sign·b ≥ 0, written −sign·b ≤ 0.
        std::vector<HalfPlane> hs{{0, -double(sign), 0}};
        for (std::size_t i = 0; i < n; ++i) {
            // Rising lines meet a box's top at its left edge and its bottom at its right.
            const double xTop = sign > 0 ? x[i] - ux[i] : x[i] + ux[i];
            const double xBottom = sign > 0 ? x[i] + ux[i] : x[i] - ux[i];
            hs.push_back({1, xTop, y[i] + uy[i]});         // a + b·xTop ≤ y + u
            hs.push_back({-1, -xBottom, -(y[i] - uy[i])}); // a + b·xBottom ≥ y − u
        }
        const std::vector<Point> box{
            {-aBound, -bBound}, {aBound, -bBound}, {aBound, bBound}, {-aBound, bBound}};
        const std::optional<Extremes> e = ExtremeVertices(box, hs);
        if (!e)
            continue;
        if (!best) {
            best = e;
        } else {
            if (e->high.b > best->high.b)
                best->high = e->high;
            if (e->low.b < best->low.b)
                best->low = e->low;
        }
    }
    if (best) {
        w.bMax = best->high.b;
        w.aMax = best->high.a;
        w.bMin = best->low.b;
        w.aMin = best->low.a;
        return w;
    }
    // No line through all: the first bar's bottom to the last one's top, and its top to the
    // last one's bottom (the box corners that make them steepest and shallowest).
    w.throughAll = false;
    auto through = [](double x1, double y1, double x2, double y2, double& a, double& b) {
        b = (y2 - y1) / (x2 - x1);
        a = y1 - b * x1;
    };
    through(x[first] + ux[first], y[first] - uy[first], x[last] - ux[last], y[last] + uy[last],
            w.aMax, w.bMax);
    through(x[first] - ux[first], y[first] + uy[first], x[last] + ux[last], y[last] - uy[last],
            w.aMin, w.bMin);
    if (w.bMin > w.bMax) {
        std::swap(w.aMin, w.aMax);
        std::swap(w.bMin, w.bMax);
    }
    return w;
}

WorstLines FindWorstLines(const FitData& data) {
    if (!data.HasU())
        Fail(QStringLiteral("最陡和最缓的直线需要第三列u(y)（可加第四列u(x)）。"),
             QStringLiteral("The worst lines need u(y) in a third column (and u(x) as a fourth, "
                            "if given)."));
    return FindWorstLines(data.x, data.y, data.u, data.c4);
}

} // namespace lab
