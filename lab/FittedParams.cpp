// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/FittedParams.h"

#include "lab/LineFit.h"
#include "platform/Exception.h"

#include <cmath>

namespace lab {

double FittedParams::U(std::size_t i) const {
    return std::sqrt(std::max(0.0, Cov(i, i)));
}

double FittedParams::Correlation(std::size_t i, std::size_t j) const {
    const double d = U(i) * U(j);
    return d > 0 ? Cov(i, j) / d : 0;
}

double FittedParams::Variance(const std::vector<double>& g) const {
    const std::size_t p = values.size();
    double v = 0;
    for (std::size_t i = 0; i < p; ++i)
        for (std::size_t j = 0; j < p; ++j)
            v += g[i] * Cov(i, j) * g[j];
    return std::max(0.0, v);
}

std::optional<FittedParams> LineParams(const FitResult& fit) {
    if (!fit.sb)
        return std::nullopt;
    FittedParams p;
    p.dof = fit.dof;
    p.chi2Dof = fit.chi2Dof;
    p.sRes = fit.sRes;
    const double vb = *fit.sb * *fit.sb;
    if (!fit.sa) {
        p.names = {QStringLiteral("b")};
        p.values = {fit.b};
        p.cov = {vb};
        return p;
    }
    const double xbar = fit.sx / fit.sw;
    const double va = *fit.sa * *fit.sa;
    const double cab = -xbar * vb;
    p.names = {QStringLiteral("a"), QStringLiteral("b")};
    p.values = {fit.a, fit.b};
    p.cov = {va, cab, cab, vb};
    return p;
}

namespace {
// The line's a and b wherever they stand; through the origin a is 0 and exact.
void LineOf(const FittedParams& line, double& a, double& b, int& ia, int& ib) {
    ia = line.IndexOf(QStringLiteral("a"));
    ib = line.IndexOf(QStringLiteral("b"));
    if (ib < 0)
        throw Exception(QStringLiteral("不是直线的参数 Not the parameters of a line"));
    a = ia >= 0 ? line.values[std::size_t(ia)] : 0;
    b = line.values[std::size_t(ib)];
}
} // namespace

Prediction LinePrediction(const FittedParams& line, double x) {
    double a, b;
    int ia, ib;
    LineOf(line, a, b, ia, ib);
    std::vector<double> g(line.Size(), 0.0);
    if (ia >= 0)
        g[std::size_t(ia)] = 1;
    g[std::size_t(ib)] = x;
    return {x, a + b * x, std::sqrt(line.Variance(g))};
}

Prediction LineInverse(const FittedParams& line, double y) {
    double a, b;
    int ia, ib;
    LineOf(line, a, b, ia, ib);
    if (b == 0)
        throw Exception(QStringLiteral("斜率为0，不能由y求x。 The slope is 0: no x has this y."));
    const double x = (y - a) / b;
    std::vector<double> g(line.Size(), 0.0);
    if (ia >= 0)
        g[std::size_t(ia)] = -1 / b;
    g[std::size_t(ib)] = -x / b;
    return {x, y, std::sqrt(line.Variance(g))};
}

} // namespace lab
