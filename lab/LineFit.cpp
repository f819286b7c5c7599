// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/LineFit.h"

#include "numeric/ErrorFree.h"
#include "platform/Exception.h"
#include "platform/NumText.h"
#include "platform/Parallel.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace lab {

namespace {

using numeric::D;
using numeric::DD;
using numeric::FastTwoSum;
using numeric::Sqrt;
using numeric::TwoProd;
using numeric::TwoSum;

double Checked(double v) {
    if (!std::isfinite(v))
        throw Exception(
            QStringLiteral("拟合的结果超出了双精度数的范围（约 1.8E308）：读数太大或太接近"
                           "\nThe fit's result is out of range (beyond about 1.8E308, "
                           "the double numbers' limit): the readings are too large "
                           "or too close together"));
    return v;
}

std::optional<double> CheckedOpt(std::optional<double> v) {
    if (v)
        Checked(*v);
    return v;
}

// "第3、8行" and "Lines 3, 8", at most five named, then how many more.
QString LineList(const std::vector<std::int64_t>& lines, bool chinese) {
    QStringList named;
    for (std::size_t i = 0; i < lines.size() && i < 5; ++i)
        named << QString::number(lines[i]);
    const qsizetype more = qsizetype(lines.size()) - named.size();
    if (chinese) {
        QString text =
            QStringLiteral("第") + named.join(QStringLiteral("、")) + QStringLiteral("行");
        if (more > 0)
            text += QStringLiteral("等%1行").arg(lines.size());
        return text;
    }
    QString text = (lines.size() == 1 ? QStringLiteral("Line ") : QStringLiteral("Lines ")) +
                   named.join(QStringLiteral(", "));
    if (more > 0)
        text += QStringLiteral(" and %1 more").arg(more);
    return text;
}

[[noreturn]] void ThrowLines(const std::vector<std::int64_t>& lines, const QString& chinese,
                             const QString& english) {
    throw Exception(LineList(lines, true) + chinese + QLatin1Char(' ') + LineList(lines, false) +
                    english);
}

// The coordinates the model fits a line to, each reading checked against its transform.
void Transform(const FitData& data, FitResult& fit) {
    const std::size_t n = data.Size();
    fit.X.resize(n);
    fit.Y.resize(n);
    const FitModelRow& model = ModelRow(fit.options.model);
    std::vector<std::int64_t> bad;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = data.x[i];
        const double y = data.y[i];
        if (!model.accepts(x, y))
            bad.push_back(data.line[i]);
        fit.X[i] = model.toX(x);
        fit.Y[i] = model.toY(y);
    }
    if (!bad.empty())
        ThrowLines(bad, QString::fromUtf8(model.rejectChinese),
                   QString::fromUtf8(model.rejectEnglish));
    if (!fit.options.weighted)
        return;
    if (!data.HasU())
        throw Exception(QStringLiteral("加权拟合需要第三列u(y)。 The weighted fit needs u(y) in a "
                                       "third column."));
    fit.U.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double u = data.u[i];
        if (!(u > 0) || !std::isfinite(u))
            bad.push_back(data.line[i]);
        // u(ln y) = u(y) / y to first order.
        fit.U[i] = model.logY ? u / data.y[i] : u;
    }
    if (!bad.empty())
        ThrowLines(bad, QStringLiteral("的u(y)不大于0。"),
                   QStringLiteral(": u(y) must be greater than 0."));
}

struct Sums {
    DD s, su, sv, suu, suv, svv;
};

Sums operator+(const Sums& a, const Sums& b) {
    return {a.s + b.s, a.su + b.su, a.sv + b.sv, a.suu + b.suu, a.suv + b.suv, a.svv + b.svv};
}

// Runs work(begin, end, piece) over [0, n) in pieces on several threads when n is large; the
// pieces are fixed by n and the machine's threads, and their sums are joined in order, so a
// result does not depend on how the threads were scheduled.
constexpr std::size_t kPieceReadings = 1 << 16;

template <typename Work> std::size_t InPieces(std::size_t n, Work&& work) {
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t pieces =
        std::clamp<std::size_t>(n / kPieceReadings, 1, std::min(hardware, 16u));
    ForEachPiece(
        pieces,
        [&work, n, pieces](std::size_t p) { work(n * p / pieces, n * (p + 1) / pieces, p); }, 16);
    return pieces;
}

// The readings as the sums take them: X·sx and Y·sy, powers of two (exact), so that no product
// of the sums leaves the double range.
struct Scale {
    double sx = 1, sy = 1;
};

// Sums of u = X sx - cx and v = Y sy - cy, both exact as double-doubles, weighted or not.
template <bool Weighted>
Sums AccumulateRange(const std::vector<double>& X, const std::vector<double>& Y,
                     const std::vector<DD>& w, Scale k, double cx, double cy, std::size_t begin,
                     std::size_t end) {
    Sums t;
    for (std::size_t i = begin; i < end; ++i) {
        const DD u = TwoSum(X[i] * k.sx, -cx);
        const DD v = TwoSum(Y[i] * k.sy, -cy);
        if constexpr (Weighted) {
            const DD wu = w[i] * u;
            const DD wv = w[i] * v;
            t.s = t.s + w[i];
            t.su = t.su + wu;
            t.sv = t.sv + wv;
            t.suu = t.suu + wu * u;
            t.suv = t.suv + wu * v;
            t.svv = t.svv + wv * v;
        } else {
            t.su = t.su + u;
            t.sv = t.sv + v;
            t.suu = t.suu + u * u;
            t.suv = t.suv + u * v;
            t.svv = t.svv + v * v;
        }
    }
    if constexpr (!Weighted)
        t.s = D(double(end - begin));
    return t;
}

template <bool Weighted>
Sums Accumulate(const std::vector<double>& X, const std::vector<double>& Y,
                const std::vector<DD>& w, Scale k, double cx, double cy) {
    std::vector<Sums> parts(16);
    const std::size_t pieces = InPieces(X.size(), [&](std::size_t b, std::size_t e, std::size_t p) {
        parts[p] = AccumulateRange<Weighted>(X, Y, w, k, cx, cy, b, e);
    });
    Sums t = parts[0];
    for (std::size_t p = 1; p < pieces; ++p)
        t = t + parts[p];
    return t;
}

// The power of two that brings coordinates of this size near 1, where they lie far from it: the
// fit multiplies sums of squares (Sxx·Syy, a fourth power) and Dekker's split multiplies by
// 2^27, which from about 1e75 on would leave the double range (and below 1e-75 underflow).
// Scaling by a power of two changes no rounding; within 2^±128 the readings are left as they are.
int ScaleExponent(const std::vector<double>& v) {
    double largest = 0;
    for (double x : v)
        largest = std::max(largest, std::fabs(x));
    if (largest == 0 || !std::isfinite(largest))
        return 0;
    const int e = std::ilogb(largest);
    return std::abs(e) <= 128 ? 0 : e;
}

void LeastSquares(FitResult& fit) {
    const std::size_t n = fit.X.size();
    const bool origin = fit.options.model == FitModel::Origin;
    const bool weighted = fit.options.weighted;
    if (n < (origin ? 1u : 2u))
        throw Exception(origin ? QStringLiteral("过原点的拟合至少需要1组数据。 A fit through the "
                                                "origin needs at least one reading.")
                               : QStringLiteral("直线拟合至少需要2组数据。 A line fit needs at "
                                                "least two readings."));
    const auto [xMin, xMax] = std::minmax_element(fit.X.begin(), fit.X.end());
    if (origin ? (*xMin == 0 && *xMax == 0) : (*xMin == *xMax))
        throw Exception(origin ? QStringLiteral("所有x都为0，斜率无定义。 All x are 0: the slope "
                                                "is undefined.")
                               : QStringLiteral("所有x都相同，斜率无定义。 All x are equal: the "
                                                "slope is undefined."));

    // Everything below is in the scaled coordinates X·2^-ex, Y·2^-ey, u(Y)·2^-ey (so the
    // weights carry 2^(2ey)); the figures are scaled back where they are stored.
    const int ex = ScaleExponent(fit.X);
    const int ey = ScaleExponent(fit.Y);
    const int ew = weighted ? 2 * ey : 0;
    const Scale k{std::ldexp(1.0, -ex), std::ldexp(1.0, -ey)};
    std::vector<DD> w;
    if (weighted) {
        w.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double u = fit.U[i] * k.sy;
            w[i] = D(1) / TwoProd(u, u);
        }
    }
    // Any centre near the mean serves: the sums are exact enough for the shift that remains.
    double cx = 0, cy = 0, sw = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double wi = weighted ? w[i].hi : 1.0;
        cx += wi * (fit.X[i] * k.sx);
        cy += wi * (fit.Y[i] * k.sy);
        sw += wi;
    }
    cx = std::isfinite(cx / sw) ? cx / sw : fit.X[0] * k.sx;
    cy = std::isfinite(cy / sw) ? cy / sw : fit.Y[0] * k.sy;

    const Sums t = weighted ? Accumulate<true>(fit.X, fit.Y, w, k, cx, cy)
                            : Accumulate<false>(fit.X, fit.Y, w, k, cx, cy);
    const DD ubar = t.su / t.s;
    const DD vbar = t.sv / t.s;
    const DD sxx = t.suu - t.su * ubar;
    const DD sxy = t.suv - t.su * vbar;
    const DD syy = t.svv - t.sv * vbar;
    const DD xbar = D(cx) + ubar;
    const DD ybar = D(cy) + vbar;
    // Sums of the readings themselves, for the report and the fit through the origin.
    const DD rawX = t.s * D(cx) + t.su;
    const DD rawY = t.s * D(cy) + t.sv;
    const DD rawXX = t.suu + D(2 * cx) * t.su + t.s * TwoProd(cx, cx);
    const DD rawXY = t.suv + D(cx) * t.sv + D(cy) * t.su + t.s * TwoProd(cx, cy);
    const DD rawYY = t.svv + D(2 * cy) * t.sv + t.s * TwoProd(cy, cy);

    DD a, b;
    if (origin) {
        b = rawXY / rawXX;
    } else {
        b = sxy / sxx;
        a = ybar - b * xbar;
    }
    fit.dof = int(n) - (origin ? 1 : 2);

    // Residuals from the exact coordinates, so that a near-perfect line keeps its small ones.
    fit.fitted.resize(n);
    fit.residuals.resize(n);
    DD sseParts[16], chi2Parts[16];
    const std::size_t pieces = InPieces(n, [&](std::size_t begin, std::size_t end, std::size_t p) {
        DD sse, chi2;
        for (std::size_t i = begin; i < end; ++i) {
            DD e;
            const double X = fit.X[i] * k.sx, Y = fit.Y[i] * k.sy;
            if (origin)
                e = D(Y) - b * D(X);
            else
                e = (TwoSum(Y, -cy) - vbar) - b * (TwoSum(X, -cx) - ubar);
            fit.residuals[i] = std::ldexp(e.hi, ey);
            fit.fitted[i] = fit.Y[i] - fit.residuals[i];
            const DD e2 = TwoProd(e.hi, e.hi);
            sse = sse + e2;
            if (weighted)
                chi2 = chi2 + w[i] * e2;
        }
        sseParts[p] = sse;
        chi2Parts[p] = chi2;
    });
    DD sse = sseParts[0], chi2 = chi2Parts[0];
    for (std::size_t p = 1; p < pieces; ++p) {
        sse = sse + sseParts[p];
        chi2 = chi2 + chi2Parts[p];
    }

    fit.a = Checked(std::ldexp(a.hi, ey));
    fit.b = Checked(std::ldexp(b.hi, ey - ex));
    if (fit.dof > 0) {
        const DD var = sse / D(fit.dof);
        fit.sRes = std::ldexp(Sqrt(var).hi, ey);
        if (weighted)
            fit.chi2Dof = (chi2 / D(fit.dof)).hi;
    }
    // Unweighted, the residuals give the scatter; weighted, the u(y) give it.
    const std::optional<DD> scale =
        weighted ? std::optional<DD>(D(1))
                 : (fit.dof > 0 ? std::optional<DD>(sse / D(fit.dof)) : std::nullopt);
    if (scale) {
        if (origin) {
            fit.sb = std::ldexp(Sqrt(*scale / rawXX).hi, ey - ex);
        } else {
            fit.sb = std::ldexp(Sqrt(*scale / sxx).hi, ey - ex);
            fit.sa = std::ldexp(Sqrt(*scale * (D(1) / t.s + xbar * xbar / sxx)).hi, ey);
        }
    }
    if (syy.hi > 0) {
        fit.r = (sxy / Sqrt(sxx * syy)).hi;
        if (!origin)
            fit.R2 = ((sxy * sxy) / (sxx * syy)).hi;
    }
    if (origin && rawYY.hi > 0)
        fit.R2 = (D(1) - (weighted ? chi2 : sse) / rawYY).hi;

    fit.sw = std::ldexp(t.s.hi, -ew);
    fit.sx = Checked(std::ldexp(rawX.hi, ex - ew));
    fit.sy = Checked(std::ldexp(rawY.hi, ey - ew));
    fit.sxx = Checked(std::ldexp(rawXX.hi, 2 * ex - ew));
    fit.sxy = Checked(std::ldexp(rawXY.hi, ex + ey - ew));
    fit.syy = Checked(std::ldexp(rawYY.hi, 2 * ey - ew));
    fit.sa = CheckedOpt(fit.sa);
    fit.sb = CheckedOpt(fit.sb);
    fit.sRes = CheckedOpt(fit.sRes);
    fit.chi2Dof = CheckedOpt(fit.chi2Dof);
}

void Differences(const FitData& data, FitResult& fit) {
    if (fit.options.model != FitModel::Line || fit.options.weighted)
        throw Exception(QStringLiteral("逐差法只用于不加权的直线y = a + b·x。 Successive "
                                       "differences fit only the unweighted line y = a + b·x."));
    const std::size_t n = data.Size();
    if (n < 4 || n % 2 != 0)
        throw Exception(QStringLiteral("逐差法需要偶数组数据，至少4组（现有%1组）。 Successive "
                                       "differences need an even number of readings, at least "
                                       "4 (there are %1).")
                            .arg(n));
    const std::vector<double>& x = fit.X;
    const std::vector<double>& y = fit.Y;
    const double step = (x[n - 1] - x[0]) / double(n - 1);
    if (step == 0)
        throw Exception(QStringLiteral("所有x都相同，斜率无定义。 All x are equal: the slope is "
                                       "undefined."));
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double d = x[i + 1] - x[i];
        if (std::fabs(d - step) > 1e-9 * std::fabs(step)) {
            const QChar sep = DecimalSeparator();
            throw Exception(QStringLiteral("x不等间距：第%1行到第%2行的间隔是%3，平均间隔是%4，"
                                           "不能用逐差法（请用最小二乘法）。 The x are not "
                                           "equally spaced: the step from line %1 to line %2 is "
                                           "%3 against a mean step of %4, so successive "
                                           "differences cannot be used (use least squares).")
                                .arg(data.line[i])
                                .arg(data.line[i + 1])
                                .arg(FloatToStr(d, sep), FloatToStr(step, sep)));
        }
    }
    const std::size_t k = n / 2;
    fit.k = k;
    fit.step = step;
    DD sum;
    for (std::size_t i = 0; i < k; ++i) {
        const double dy = y[i + k] - y[i];
        fit.diffs.push_back({i, i + k, Checked(dy)});
        sum = sum + D(dy);
    }
    const double mean = (sum / D(double(k))).hi;
    DD ss;
    for (const DiffRow& row : fit.diffs)
        ss = ss + TwoProd(row.dy - mean, row.dy - mean);
    fit.meanDiff = mean;
    fit.sDiff = Sqrt(ss / D(double(k - 1))).hi;
    // Readings whose differences are equal in decimals differ in binary by a few units in the
    // last place of the largest y: a spread that small is the rounding of the input, not scatter.
    double largest = 0;
    for (double v : y)
        largest = std::max(largest, std::fabs(v));
    if (fit.sDiff <= 4 * std::numeric_limits<double>::epsilon() * largest)
        fit.sDiff = 0;
    const double span = double(k) * step;
    fit.b = Checked(mean / span);
    fit.sb = Checked(fit.sDiff / std::sqrt(double(k)) / std::fabs(span));
    fit.dof = int(k) - 1;

    DD sx, sy;
    for (std::size_t i = 0; i < n; ++i) {
        sx = sx + D(x[i]);
        sy = sy + D(y[i]);
    }
    fit.sw = double(n);
    fit.sx = Checked(sx.hi);
    fit.sy = Checked(sy.hi);
    fit.a = Checked(((sy - D(fit.b) * sx) / D(double(n))).hi);
    fit.fitted.resize(n);
    fit.residuals.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        fit.fitted[i] = fit.a + fit.b * x[i];
        fit.residuals[i] = y[i] - fit.fitted[i];
    }
}

} // namespace

FitResult Fit(const FitData& data, const FitOptions& options) {
    FitResult fit;
    fit.options = options;
    fit.n = data.Size();
    Transform(data, fit);
    if (options.method == FitMethod::Differences)
        Differences(data, fit);
    else
        LeastSquares(fit);
    if (ModelRow(options.model).logY) {
        fit.A = Checked(std::exp(fit.a));
        fit.B = fit.b;
        if (fit.sa)
            fit.sA = *fit.A * *fit.sa;
        fit.sB = fit.sb;
    }
    return fit;
}

double ModelValue(const FitResult& fit, double x) {
    return ModelRow(fit.options.model).inverse(fit.a, fit.b, x);
}

std::vector<std::vector<std::pair<double, double>>> CurvePoints(const FitResult& fit, double xMin,
                                                                double xMax, int samples) {
    std::vector<std::vector<std::pair<double, double>>> runs;
    const FitModelRow& model = ModelRow(fit.options.model);
    if (model.straight) {
        runs.push_back({{xMin, ModelValue(fit, xMin)}, {xMax, ModelValue(fit, xMax)}});
        return runs;
    }
    samples = std::max(samples, 2);
    std::vector<std::pair<double, double>> run;
    for (int i = 0; i <= samples; ++i) {
        const double x = i == samples ? xMax : xMin + (xMax - xMin) * i / samples;
        if (model.poleAtZero && (x == 0 || (!run.empty() && (run.back().first < 0) != (x < 0)))) {
            if (!run.empty())
                runs.push_back(std::move(run));
            run.clear();
            if (x == 0)
                continue;
        }
        const double y = ModelValue(fit, x);
        if (std::isfinite(y))
            run.emplace_back(x, y);
    }
    if (!run.empty())
        runs.push_back(std::move(run));
    return runs;
}

std::vector<std::size_t> PlotSubset(const std::vector<double>& x, const std::vector<double>& y,
                                    double xMin, double xMax, double yMin, double yMax, int columns,
                                    int rows) {
    const std::size_t n = std::min(x.size(), y.size());
    std::vector<std::size_t> kept;
    if (n <= kPlotAll) {
        kept.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            kept[i] = i;
        return kept;
    }
    std::vector<bool> taken(std::size_t(columns) * std::size_t(rows));
    const double sx = xMax > xMin ? columns / (xMax - xMin) : 0;
    const double sy = yMax > yMin ? rows / (yMax - yMin) : 0;
    for (std::size_t i = 0; i < n; ++i) {
        const long c = std::clamp(long((x[i] - xMin) * sx), 0L, long(columns - 1));
        const long r = std::clamp(long((y[i] - yMin) * sy), 0L, long(rows - 1));
        const std::size_t cell = std::size_t(r) * std::size_t(columns) + std::size_t(c);
        if (!taken[cell]) {
            taken[cell] = true;
            kept.push_back(i);
        }
    }
    return kept;
}

namespace {
double Same(double v) {
    return v;
}
double Ln(double v) {
    return std::log(v);
}
double Reciprocal(double v) {
    return 1 / v;
}
bool Any(double, double) {
    return true;
}
} // namespace

// The curves' inverses go through A = e^a, as the report states A.
const FitModelRow kFitModels[5] = {
    {FitModel::Line, "line", "y = a + b·x", "y = a + b·x", "x", "y", Any, "", "", Same, Same,
     [](double a, double b, double x) { return a + b * x; }, true, false, false},
    {FitModel::Origin, "origin", "y = b·x", "y = b·x", "x", "y", Any, "", "", Same, Same,
     [](double a, double b, double x) { return a + b * x; }, true, false, false},
    {FitModel::Exp, "exp", "y = A·e^(B·x)", "ln y = ln A + B·x", "x", "ln y",
     [](double, double y) { return y > 0; }, "的y≤0，不能取对数ln y。",
     ": y ≤ 0 has no logarithm ln y.", Same, Ln,
     [](double a, double b, double x) { return std::exp(a) * std::exp(b * x); }, false, false,
     true},
    {FitModel::Power, "power", "y = A·x^B", "ln y = ln A + B·ln x", "ln x", "ln y",
     [](double x, double y) { return x > 0 && y > 0; }, "的x≤0或y≤0，不能取对数ln x、ln y。",
     ": x ≤ 0 or y ≤ 0 has no logarithm ln x, ln y.", Ln, Ln,
     [](double a, double b, double x) { return std::exp(a) * std::pow(x, b); }, false, false, true},
    {FitModel::Inverse, "inverse", "y = a + b/x", "y = a + b·(1/x)", "1/x", "y",
     [](double x, double) { return x != 0; }, "的x=0，不能取倒数1/x。",
     ": x = 0 has no reciprocal 1/x.", Reciprocal, Same,
     [](double a, double b, double x) { return a + b / x; }, false, true, false},
};

const FitModelRow& ModelRow(FitModel model) {
    for (const FitModelRow& row : kFitModels)
        if (row.model == model)
            return row;
    return kFitModels[0];
}

const FitModelRow* ModelNamed(QStringView name) {
    for (const FitModelRow& row : kFitModels)
        if (name == QLatin1String(row.name))
            return &row;
    return nullptr;
}

QString ModelEquation(FitModel model) {
    return QString::fromUtf8(ModelRow(model).equation);
}

QString FittedLineText(FitModel model) {
    return QString::fromUtf8(ModelRow(model).fittedLine);
}

} // namespace lab
