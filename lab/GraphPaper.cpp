// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/GraphPaper.h"

#include "platform/Exception.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace lab {

namespace {

// 10^k exactly for |k| <= 22, where doubles hold every power of ten.
double Pow10(int k) {
    double p = 1;
    for (int i = 0; i < std::abs(k); ++i)
        p *= 10;
    return k >= 0 ? p : 1 / p;
}

// value / (m × 10^k), dividing by 10^k only when it is exact so that the decimals of a round
// value come out whole.
double Units(double value, int m, int k) {
    if (k >= 0)
        return value / (m * Pow10(k));
    return value * Pow10(-k) / m;
}

// Rounded once, as the decimal count × 10^k written out would read.
double FromCount(double count, int k) {
    return k >= 0 ? count * Pow10(k) : count / Pow10(-k);
}

// count × 10^k shown in units of 10^shownExp, written exactly from the integer's digits.
QString CountText(long long count, int k, int shownExp) {
    const int e = k - shownExp;
    const bool negative = count < 0;
    QString digits = QString::number(negative ? -count : count);
    if (e >= 0) {
        if (count != 0)
            digits += QString(e, QLatin1Char('0'));
    } else {
        const int decimals = -e;
        if (digits.size() <= decimals)
            digits = QString(decimals - digits.size() + 1, QLatin1Char('0')) + digits;
        digits.insert(digits.size() - decimals, QLatin1Char('.'));
    }
    return negative && digits.contains(QRegularExpression(QStringLiteral("[1-9]")))
               ? QLatin1Char('-') + digits
               : digits;
}

constexpr int kMantissas[] = {1, 2, 5};

} // namespace

double PaperAxis::UnitsPerCm() const {
    return mantissa * Pow10(exponent);
}

double PaperAxis::Mm(double value) const {
    return (Units(value, mantissa, exponent) - static_cast<double>(originCount)) * 10;
}

double PaperAxis::Value(double mm) const {
    return FromCount((static_cast<double>(originCount) + mm / 10) * mantissa, exponent);
}

double PaperAxis::CmValue(int c) const {
    return FromCount(static_cast<double>((originCount + c) * mantissa), exponent);
}

QString PaperAxis::Label(int c) const {
    return CountText((originCount + c) * mantissa, exponent, shownExp);
}

PaperAxis ChoosePaperAxis(double lo, double hi, double roomMm) {
    if (lo > hi)
        std::swap(lo, hi);
    if (hi - lo <= std::max(std::abs(lo), std::abs(hi)) * 1e-12) {
        // One value: a range a tenth of its size, or 1 around zero.
        const double half = lo == 0 ? 0.5 : std::abs(lo) * 0.05;
        lo -= half;
        hi += half;
    }
    const int roomCm = std::max(1, static_cast<int>(std::floor(roomMm / 10 + 1e-9)));
    const int start = static_cast<int>(std::floor(std::log10((hi - lo) / roomCm))) - 1;
    for (int k = start; k < start + 4; ++k) {
        for (int m : kMantissas) {
            const double n = std::floor(Units(lo, m, k));
            const double e = std::ceil(Units(hi, m, k));
            const double length = std::max(1.0, e - n);
            if (length > roomCm)
                continue;
            PaperAxis axis;
            axis.mantissa = m;
            axis.exponent = k;
            axis.originCount = static_cast<long long>(n);
            axis.lengthCm = static_cast<int>(length);
            const double big = std::max(std::abs(axis.Origin()), std::abs(axis.End()));
            const int mag = static_cast<int>(std::floor(std::log10(big > 0 ? big : 1)));
            if (mag >= 5 || k <= -4)
                axis.shownExp = k <= -4 ? k : mag;
            return axis;
        }
    }
    throw Exception(QStringLiteral("无法选择坐标比例。 No scale fits the values."));
}

ReadOff ReadOffLine(const GraphLine& line, const PaperAxis& x, const PaperAxis& y,
                    const std::vector<GraphPoint>& points) {
    constexpr double kEdgeMm = 2;       // a mark on the frame is hard to read
    constexpr double kFromDataMm = 3.5; // a read-off point is never one of the readings
    const double height = y.LengthMm();
    auto valid = [&](int mm) {
        const double xv = x.Value(mm);
        const double ymm = y.Mm(line.a + line.b * xv);
        if (!(ymm >= kEdgeMm && ymm <= height - kEdgeMm))
            return false;
        for (const GraphPoint& p : points)
            if (std::hypot(x.Mm(p.x) - mm, y.Mm(p.y) - ymm) < kFromDataMm)
                return false;
        return true;
    };
    int first = -1, last = -1;
    const int length = static_cast<int>(x.LengthMm());
    for (int step : {10, 5, 1}) {
        int f = -1, l = -1;
        for (int mm = 0; mm <= length; mm += step)
            if (valid(mm)) {
                if (f < 0)
                    f = mm;
                l = mm;
            }
        if (f >= 0 && l - f > last - first) {
            first = f;
            last = l;
        }
        if (last - first >= length / 2)
            break;
    }
    ReadOff r;
    if (first < 0 || last <= first)
        return r;
    auto point = [&](int mm) {
        ReadOffPoint p;
        // The tenth of a millimetre is the count of x's unit / 100.
        const long long xCount = (x.originCount * 10 + mm) * x.mantissa;
        p.x = FromCount(static_cast<double>(xCount), x.exponent - 1);
        p.y = line.a + line.b * p.x;
        const long long yCount =
            std::llround(Units(p.y, y.mantissa, y.exponent) * 100) * y.mantissa;
        p.readY = FromCount(static_cast<double>(yCount), y.exponent - 2);
        p.xText = CountText(xCount, x.exponent - 1, x.shownExp);
        p.yText = CountText(yCount, y.exponent - 2, y.shownExp);
        return p;
    };
    r.p1 = point(first);
    r.p2 = point(last);
    r.slope = (r.p2.readY - r.p1.readY) / (r.p2.x - r.p1.x);
    r.found = true;
    return r;
}

GraphPaper MakeGraphPaper(const GraphPaperInput& input) {
    if (input.points.empty())
        throw Exception(QStringLiteral("没有数据点。 There are no points to plot."));
    double xlo = std::numeric_limits<double>::infinity(), xhi = -xlo, ylo = xlo, yhi = -xlo;
    double dataXlo = xlo, dataXhi = -xlo;
    for (const GraphPoint& p : input.points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.ux) ||
            !std::isfinite(p.uy))
            throw Exception(QStringLiteral("数据点含有非有限值。 A point has a value that is not "
                                           "finite."));
        xlo = std::min(xlo, p.x - std::abs(p.ux));
        xhi = std::max(xhi, p.x + std::abs(p.ux));
        ylo = std::min(ylo, p.y - std::abs(p.uy));
        yhi = std::max(yhi, p.y + std::abs(p.uy));
        dataXlo = std::min(dataXlo, p.x);
        dataXhi = std::max(dataXhi, p.x);
    }
    const double pointsYlo = ylo, pointsYhi = yhi;
    // The lines stay on the paper over the readings' x, where they are read.
    for (const GraphLine& l : input.lines)
        for (double xv : {dataXlo, dataXhi}) {
            const double yv = l.a + l.b * xv;
            if (std::isfinite(yv)) {
                ylo = std::min(ylo, yv);
                yhi = std::max(yhi, yv);
            }
        }
    for (const GraphCurve& c : input.curves)
        for (const auto& [xv, yv] : c.points)
            if (std::isfinite(yv) && xv >= dataXlo && xv <= dataXhi) {
                ylo = std::min(ylo, yv);
                yhi = std::max(yhi, yv);
            }
    GraphPaper g;
    g.x = ChoosePaperAxis(xlo, xhi, input.areaWidthMm);
    g.y = ChoosePaperAxis(ylo, yhi, input.areaHeightMm);
    // Labels wider than about 9 mm would touch at every centimetre.
    qsizetype widest = 0;
    for (int c = 0; c <= g.x.lengthCm; ++c)
        widest = std::max(widest, g.x.Label(c).size());
    g.x.labelEveryCm = widest * 1.9 > 9 ? 2 : 1;
    g.xFill = (xhi - xlo) / (g.x.End() - g.x.Origin());
    g.yFill = (pointsYhi - pointsYlo) / (g.y.End() - g.y.Origin());
    for (const GraphLine& l : input.lines)
        g.readOffs.push_back(ReadOffLine(l, g.x, g.y, input.points));
    return g;
}

GraphPaperPlot GraphOfFit(const FitResult& fit, const FitData& data, const QString& xUnit,
                          const QString& yUnit, bool chinese) {
    const FitModel model = fit.options.model;
    const bool lnY = model == FitModel::Exp || model == FitModel::Power;
    auto name = [](const QString& symbol, const QString& unit) {
        return unit.isEmpty() ? symbol : symbol + QStringLiteral(" / ") + unit;
    };
    GraphPaperPlot plot;
    plot.title = ModelEquation(model);
    if (model == FitModel::Power)
        plot.xName = QStringLiteral("ln x");
    else if (model == FitModel::Inverse)
        plot.xName = name(QStringLiteral("1/x"),
                          xUnit.isEmpty() ? QString() : QStringLiteral("(%1)⁻¹").arg(xUnit));
    else
        plot.xName = name(QStringLiteral("x"), xUnit);
    plot.yName = lnY ? QStringLiteral("ln y") : name(QStringLiteral("y"), yUnit);
    for (std::size_t i = 0; i < fit.X.size(); ++i) {
        // u(Y) of a weighted fit is in the fit's coordinates; the data's u(y) only where Y is y.
        double u = 0;
        if (!fit.U.empty())
            u = fit.U[i];
        else if (!lnY && data.HasU() && i < data.u.size())
            u = data.u[i];
        plot.input.points.push_back({fit.X[i], fit.Y[i], 0, u});
    }
    plot.input.lines.push_back(
        {fit.a, fit.b, chinese ? QStringLiteral("最佳直线") : QStringLiteral("best line"), true});
    return plot;
}

} // namespace lab
