// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/YorkFit.h"

#include "platform/Exception.h"

#include <cmath>

namespace lab {

namespace {
[[noreturn]] void Fail(const QString& chinese, const QString& english) {
    throw Exception(chinese + QLatin1Char(' ') + english);
}
} // namespace

YorkFit FitYork(const std::vector<double>& X, const std::vector<double>& Y,
                const std::vector<double>& ux, const std::vector<double>& uy,
                const std::vector<double>& r) {
    const std::size_t n = X.size();
    if (n < 3)
        Fail(QStringLiteral("约克法至少需要3组数据（现有%1组）。").arg(n),
             QStringLiteral("York's line needs at least 3 readings (there are %1).").arg(n));
    if (ux.size() != n || uy.size() != n)
        Fail(QStringLiteral("约克法需要x、y、u(x)、u(y)四列。"),
             QStringLiteral("York's line needs four columns x, y, u(x), u(y)."));
    std::vector<double> wx(n), wy(n), alpha(n), ri(n, 0.0);
    bool spread = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(X[i]) || !std::isfinite(Y[i]))
            Fail(QStringLiteral("第%1组数据不是有限的数。").arg(i + 1),
                 QStringLiteral("Reading %1 is not a finite number.").arg(i + 1));
        if (!(ux[i] > 0) || !(uy[i] > 0) || !std::isfinite(ux[i]) || !std::isfinite(uy[i]))
            Fail(QStringLiteral("第%1组数据的u(x)或u(y)不大于0。").arg(i + 1),
                 QStringLiteral("Reading %1: u(x) and u(y) must be greater than 0.").arg(i + 1));
        if (!r.empty()) {
            if (!(std::fabs(r[i]) <= 1))
                Fail(QStringLiteral("第%1组数据的相关系数r不在−1到1之间。").arg(i + 1),
                     QStringLiteral("Reading %1: the correlation r lies outside −1 … 1.")
                         .arg(i + 1));
            ri[i] = r[i];
        }
        wx[i] = 1 / (ux[i] * ux[i]);
        wy[i] = 1 / (uy[i] * uy[i]);
        alpha[i] = std::sqrt(wx[i] * wy[i]);
        spread = spread || X[i] != X[0];
    }
    if (!spread)
        Fail(QStringLiteral("所有x都相同，斜率无定义。"),
             QStringLiteral("All x are equal: the slope is undefined."));

    // The ordinary least-squares slope to start from.
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < n; ++i) {
        mx += X[i];
        my += Y[i];
    }
    mx /= double(n);
    my /= double(n);
    double sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sxx += (X[i] - mx) * (X[i] - mx);
        sxy += (X[i] - mx) * (Y[i] - my);
    }
    double b = sxy / sxx;

    std::vector<double> W(n), beta(n);
    double Xbar = 0, Ybar = 0, sumW = 0;
    auto weigh = [&](double slope) {
        sumW = Xbar = Ybar = 0;
        for (std::size_t i = 0; i < n; ++i) {
            W[i] = wx[i] * wy[i] / (wx[i] + slope * slope * wy[i] - 2 * slope * ri[i] * alpha[i]);
            sumW += W[i];
            Xbar += W[i] * X[i];
            Ybar += W[i] * Y[i];
        }
        Xbar /= sumW;
        Ybar /= sumW;
        for (std::size_t i = 0; i < n; ++i) {
            const double U = X[i] - Xbar, V = Y[i] - Ybar;
            beta[i] = W[i] * (U / wy[i] + slope * V / wx[i] - (slope * U + V) * ri[i] / alpha[i]);
        }
    };
    bool settled = false;
    int iterations = 0;
    for (; iterations < 1000 && !settled; ++iterations) {
        weigh(b);
        double num = 0, den = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double U = X[i] - Xbar, V = Y[i] - Ybar;
            num += W[i] * beta[i] * V;
            den += W[i] * beta[i] * U;
        }
        const double next = num / den;
        if (!std::isfinite(next))
            break;
        settled = std::fabs(next - b) <= 1e-15 * std::fabs(next) || next == b;
        b = next;
    }
    if (!settled)
        Fail(QStringLiteral("约克法的斜率迭代%1次后仍未收敛。").arg(iterations),
             QStringLiteral("York's slope did not settle after %1 iterations.").arg(iterations));
    weigh(b);
    const double a = Ybar - b * Xbar;
    // The adjusted points x_i = X̄ + β_i give the standard errors (York's steps 7 and 8).
    double xbar = 0;
    for (std::size_t i = 0; i < n; ++i)
        xbar += W[i] * (Xbar + beta[i]);
    xbar /= sumW;
    double swu2 = 0, S = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double u = Xbar + beta[i] - xbar;
        swu2 += W[i] * u * u;
        const double e = Y[i] - b * X[i] - a;
        S += W[i] * e * e;
    }
    const double vb = 1 / swu2;
    const double va = 1 / sumW + xbar * xbar * vb;
    YorkFit fit;
    fit.n = n;
    fit.S = S;
    fit.params.names = {QStringLiteral("a"), QStringLiteral("b")};
    fit.params.values = {a, b};
    fit.params.cov = {va, -xbar * vb, -xbar * vb, vb};
    fit.params.dof = int(n) - 2;
    fit.params.chi2Dof = S / double(n - 2);
    fit.params.iterations = iterations;
    return fit;
}

YorkFit FitYork(const FitData& data) {
    if (data.u.empty() || data.c4.empty())
        Fail(QStringLiteral("约克法需要x、y、u(x)、u(y)四列（可加第五列r）。"),
             QStringLiteral("York's line needs four columns x, y, u(x), u(y) (and r as a fifth, "
                            "if given)."));
    return FitYork(data.x, data.y, data.u, data.c4, data.c5);
}

} // namespace lab
