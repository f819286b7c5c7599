// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Graph.h"

#include "lab/LineFit.h"
#include "lab/Rounding.h"
#include "lab/Uncertainty.h"
#include "lab/YorkFit.h"
#include "numeric/Quantiles.h"
#include "platform/Exception.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>

namespace lab {

namespace {

[[noreturn]] void Fail(const QString& chinese, const QString& english) {
    throw Exception(chinese + QLatin1Char(' ') + english);
}

QString Tr(bool chinese, const char* zh, const char* en) {
    return chinese ? QString::fromUtf8(zh) : QString::fromUtf8(en);
}

// A column's own unit for an expression that is the column, or its power's ("t^2": "s^2").
QString UnitOf(const QString& expression, const std::vector<GraphColumn>& columns) {
    static const QRegularExpression power(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*(?:\\^\\s*(\\d+))?\\s*$"));
    const QRegularExpressionMatch m = power.match(expression);
    if (!m.hasMatch())
        return {};
    for (const GraphColumn& c : columns)
        if (c.name == m.captured(1)) {
            if (c.unit.isEmpty() || m.captured(2).isEmpty() || m.captured(2) == QLatin1String("1"))
                return c.unit;
            const bool compound = c.unit.contains(QRegularExpression(QStringLiteral("[*/·]")));
            return (compound ? QStringLiteral("(%1)").arg(c.unit) : c.unit) + QLatin1Char('^') +
                   m.captured(2);
        }
    return {};
}

// Values of an expression row by row, and their u from the columns' u to first order.
void Evaluate(const QString& expression, const char* axis, const GraphInput& in,
              std::vector<double>& values, std::vector<double>& u) {
    QStringList names;
    for (const GraphColumn& c : in.columns)
        names << c.name;
    if (expression.trimmed().isEmpty())
        Fail(QStringLiteral("没有给出%1的表达式。").arg(QLatin1String(axis)),
             QStringLiteral("No expression for %1.").arg(QLatin1String(axis)));
    std::optional<Formula> f;
    try {
        f.emplace(expression, names);
    } catch (const Exception& e) {
        throw Exception(
            QStringLiteral("%1 = %2: %3").arg(QLatin1String(axis), expression, e.Message()));
    }
    const std::vector<int> used = f->UsedNames();
    const std::size_t n = in.columns.front().values.size();
    bool anyU = false;
    for (int i : used)
        for (std::size_t r = 0; r < n && !anyU; ++r)
            anyU = in.columns[std::size_t(i)].U(r) > 0;
    values.resize(n);
    u.assign(anyU ? n : 0, 0.0);
    std::vector<double> row(in.columns.size());
    for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t c = 0; c < in.columns.size(); ++c)
            row[c] = in.columns[c].values[r];
        values[r] = f->Eval(row);
        double var = 0;
        if (anyU)
            for (int i : used) {
                const double ui = in.columns[std::size_t(i)].U(r);
                if (ui > 0) {
                    const double c = f->Derivative(i, row, nullptr, ui) * ui;
                    var += c * c;
                }
            }
        if (!std::isfinite(values[r]) || !std::isfinite(var))
            Fail(QStringLiteral("第%1行：%2 = %3 不能计算。")
                     .arg(r + 1)
                     .arg(QLatin1String(axis), expression),
                 QStringLiteral("Row %1: %2 = %3 cannot be evaluated.")
                     .arg(r + 1)
                     .arg(QLatin1String(axis), expression));
        if (anyU)
            u[r] = std::sqrt(var);
    }
}

FitData DataOf(const GraphAxes& a) {
    FitData d;
    d.x = a.x;
    d.y = a.y;
    d.u = a.uy;
    d.c4 = a.ux;
    d.line.resize(a.x.size());
    for (std::size_t i = 0; i < d.line.size(); ++i)
        d.line[i] = std::int64_t(i) + 1;
    return d;
}

void NeedErrors(const GraphAxes& a) {
    if (!a.HasYErrors())
        Fail(QStringLiteral("加权拟合需要y的不确定度（列的u或Δ）。"),
             QStringLiteral("A weighted fit needs the u of y (a column's u or Δ)."));
    for (std::size_t i = 0; i < a.uy.size(); ++i)
        if (!(a.uy[i] > 0))
            Fail(QStringLiteral("第%1行y的不确定度为0，不能加权。").arg(i + 1),
                 QStringLiteral("Row %1: u(y) is 0, which no weight can take.").arg(i + 1));
}

void FillResiduals(GraphFit& fit, const GraphAxes& a) {
    fit.fitted.resize(a.x.size());
    fit.residuals.resize(a.x.size());
    for (std::size_t i = 0; i < a.x.size(); ++i) {
        fit.fitted[i] = fit.Value(a.x[i]);
        fit.residuals[i] = a.y[i] - fit.fitted[i];
    }
}

} // namespace

double GraphColumn::U(std::size_t row) const {
    const double given = u.empty() ? 0 : (u.size() == 1 ? u.front() : u[row]);
    const double b = delta / std::sqrt(3.0);
    return std::sqrt(given * given + b * b);
}

GraphAxes EvaluateAxes(const GraphInput& in) {
    if (in.columns.empty())
        Fail(QStringLiteral("没有数据列。"), QStringLiteral("There are no columns."));
    const std::size_t n = in.columns.front().values.size();
    for (const GraphColumn& c : in.columns) {
        if (c.values.size() != n)
            Fail(QStringLiteral("列%1有%2个读数，列%3有%4个。")
                     .arg(c.name)
                     .arg(c.values.size())
                     .arg(in.columns.front().name)
                     .arg(n),
                 QStringLiteral("Column %1 holds %2 readings, column %3 %4.")
                     .arg(c.name)
                     .arg(c.values.size())
                     .arg(in.columns.front().name)
                     .arg(n));
        if (c.u.size() > 1 && c.u.size() != n)
            Fail(QStringLiteral("列%1的u个数与读数不同。").arg(c.name),
                 QStringLiteral("Column %1 has not one u for each reading.").arg(c.name));
        for (std::size_t r = 0; r < n; ++r)
            if (!std::isfinite(c.values[r]) || !std::isfinite(c.U(r)))
                Fail(QStringLiteral("列%1第%2行不是有限的数。").arg(c.name).arg(r + 1),
                     QStringLiteral("Column %1, row %2: not a finite number.")
                         .arg(c.name)
                         .arg(r + 1));
    }
    GraphAxes a;
    Evaluate(in.x, "x", in, a.x, a.ux);
    Evaluate(in.y, "y", in, a.y, a.uy);
    a.xUnit = UnitOf(in.x, in.columns);
    a.yUnit = UnitOf(in.y, in.columns);
    return a;
}

namespace {
struct MethodRow {
    GraphMethod method;
    const char* chinese;
    const char* english;
};
constexpr MethodRow kMethods[] = {
    {GraphMethod::Ordinary, "普通最小二乘", "ordinary least squares"},
    {GraphMethod::Weighted, "按u(y)加权", "weighted by u(y)"},
    {GraphMethod::York, "York法（x和y都有误差）", "York's line (errors in x and y)"},
    {GraphMethod::EffectiveVariance, "有效方差（x和y都有误差）",
     "effective variance (errors in x and y)"},
};
} // namespace

QString MethodText(GraphMethod method, std::optional<bool> chinese) {
    for (const MethodRow& row : kMethods)
        if (row.method == method) {
            if (!chinese)
                return QString::fromUtf8(row.chinese) + QString::fromUtf8(row.english);
            return Tr(*chinese, row.chinese, row.english);
        }
    return {};
}

double GraphFit::Value(double x) const {
    if (curve)
        return curve->Value(x);
    return LinePrediction(params, x).y;
}

Prediction GraphFit::At(double x) const {
    return curve ? PredictCurve(*curve, x) : LinePrediction(params, x);
}

Prediction GraphFit::XAt(double y) const {
    if (!line || curve)
        Fail(QStringLiteral("只有直线能由y求x。"), QStringLiteral("Only a line gives x at a y."));
    return LineInverse(params, y);
}

std::vector<std::pair<Prediction, double>> GraphFit::Band(double xMin, double xMax,
                                                          int samples) const {
    const double t = params.dof > 0 ? numeric::StudentUpperQuantile(params.dof, 0.025) : 0;
    std::vector<std::pair<Prediction, double>> band;
    samples = std::max(samples, 1);
    for (int i = 0; i <= samples; ++i) {
        const double x = i == samples ? xMax : xMin + (xMax - xMin) * i / samples;
        const Prediction p = At(x);
        band.emplace_back(p, t * p.u);
    }
    return band;
}

GraphFit FitGraph(const GraphAxes& a, const GraphFitOptions& o) {
    GraphFit fit;
    fit.model = o.model.trimmed();
    const bool isLine = fit.model == QLatin1String("line");
    const bool isOrigin = fit.model == QLatin1String("origin");
    fit.line = isLine || isOrigin;
    const bool xErrors = o.weighted && a.HasXErrors();
    if (o.weighted)
        NeedErrors(a);
    FitData data = DataOf(a);
    if (!o.weighted) {
        data.u.clear();
        data.c4.clear();
    } else if (!xErrors) {
        data.c4.clear();
    }
    fit.method = !o.weighted ? GraphMethod::Ordinary
                 : !xErrors  ? GraphMethod::Weighted
                 : isLine    ? GraphMethod::York
                             : GraphMethod::EffectiveVariance;
    if (isLine && xErrors) {
        YorkFit y = FitYork(a.x, a.y, a.ux, a.uy);
        fit.params = y.params;
        if (o.scale == WeightScale::Data && fit.params.chi2Dof)
            for (double& c : fit.params.cov)
                c *= *fit.params.chi2Dof;
    } else if (fit.line && !(isOrigin && xErrors)) {
        FitOptions lo;
        lo.model = isLine ? FitModel::Line : FitModel::Origin;
        lo.weighted = o.weighted;
        const FitResult r = Fit(data, lo);
        std::optional<FittedParams> p = LineParams(r);
        if (!p)
            Fail(QStringLiteral("读数太少，拟合没有不确定度（ν = 0）。"),
                 QStringLiteral("Too few readings: the fit has no uncertainties (ν = 0)."));
        fit.params = std::move(*p);
        if (o.weighted && o.scale == WeightScale::Data && fit.params.chi2Dof)
            for (double& c : fit.params.cov)
                c *= *fit.params.chi2Dof;
    } else {
        CurveOptions co;
        co.model = isOrigin ? QStringLiteral("b*x") : fit.model;
        co.start = o.start;
        if (isOrigin) {
            double sxy = 0, sxx = 0;
            for (std::size_t i = 0; i < a.x.size(); ++i) {
                sxy += a.x[i] * a.y[i];
                sxx += a.x[i] * a.x[i];
            }
            co.start = {{QStringLiteral("b"), sxx > 0 ? sxy / sxx : 1.0}};
        }
        co.weighted = o.weighted;
        co.scale = o.scale;
        co.xErrors = xErrors;
        CurveFit c = FitCurve(data, co);
        fit.params = c.params;
        if (!c.params.converged)
            return fit;
        fit.curve = std::move(c);
    }
    if (!fit.params.converged)
        return fit;
    FillResiduals(fit, a);
    if (isLine) {
        if (!a.HasYErrors()) {
            fit.worstNote =
                QStringLiteral("y没有误差棒，没有最陡和最缓直线。 Without error bars in "
                               "y there are no steepest and shallowest lines.");
        } else {
            try {
                fit.worst = FindWorstLines(a.x, a.y, a.uy, a.ux);
            } catch (const Exception& e) {
                fit.worstNote = e.Message();
            }
        }
    }
    return fit;
}

QStringList FitNotes(const GraphFit& fit, bool chinese, QChar sep) {
    QStringList notes;
    QString model;
    const int degree = PolynomialDegree(fit.model);
    if (fit.model == QLatin1String("line"))
        model = QStringLiteral("y = a + b·x");
    else if (fit.model == QLatin1String("origin"))
        model = QStringLiteral("y = b·x");
    else if (degree > 0) {
        model = QStringLiteral("y = a0 + a1·x");
        for (int j = 2; j <= degree; ++j)
            model += QStringLiteral(" + a%1·x^%1").arg(j);
    } else {
        model = QStringLiteral("y = ") + fit.model;
    }
    notes << model + QStringLiteral("  (") + MethodText(fit.method, chinese) + QLatin1Char(')');
    if (!fit.Converged()) {
        notes << Tr(chinese, "未收敛：", "Not converged: ") + fit.params.failure;
        return notes;
    }
    QStringList params;
    for (std::size_t i = 0; i < fit.params.Size(); ++i) {
        const RoundedResult r = RoundResult(fit.params.values[i], fit.params.U(i), 2, false, sep);
        params << QStringLiteral("%1 = %2 ± %3")
                      .arg(fit.params.names.value(qsizetype(i)), r.value, r.uncertainty);
    }
    notes << params.join(QStringLiteral(",  "));
    QString fig = QStringLiteral("ν = %1").arg(fit.params.dof);
    if (fit.params.chi2Dof)
        fig += QStringLiteral(",  χ²/ν = ") + SignificantText(*fit.params.chi2Dof, 3, sep);
    else if (fit.params.sRes)
        fig += QStringLiteral(",  s_res = ") + SignificantText(*fit.params.sRes, 3, sep);
    notes << fig;
    if (fit.worst) {
        const WorstLines& w = *fit.worst;
        notes << QStringLiteral("b_max = %1,  b_min = %2,  u_graph(b) = (b_max − b_min)/2 = %3")
                     .arg(SignificantText(w.bMax, 4, sep), SignificantText(w.bMin, 4, sep),
                          SignificantText(w.SbGraph(), 2, sep));
        if (!w.throughAll)
            notes << Tr(chinese, "没有直线穿过所有误差棒：最陡和最缓直线连接首末误差棒的两端。",
                        "No line passes through every bar: the worst lines join opposite ends "
                        "of the first and last bars.");
    }
    return notes;
}

GraphPaperPlot GraphPlot(const GraphInput& in, const GraphAxes& a, const GraphFit* fit,
                         const QString& xUnit, const QString& yUnit, bool chinese, QChar sep) {
    auto name = [](const QString& e, const QString& unit) {
        return unit.isEmpty() ? e.trimmed() : e.trimmed() + QStringLiteral(" / ") + unit;
    };
    GraphPaperPlot plot;
    plot.title = in.title;
    plot.xName = name(in.x, xUnit);
    plot.yName = name(in.y, yUnit);
    for (std::size_t i = 0; i < a.x.size(); ++i)
        plot.input.points.push_back(
            {a.x[i], a.y[i], a.HasXErrors() ? a.ux[i] : 0.0, a.HasYErrors() ? a.uy[i] : 0.0});
    if (!fit)
        return plot;
    plot.notes = FitNotes(*fit, chinese, sep);
    if (!fit->Converged())
        return plot;
    const auto [lo, hi] = std::minmax_element(a.x.begin(), a.x.end());
    if (fit->line) {
        const double b = fit->params.values.back();
        const double a0 = fit->params.Size() > 1 ? fit->params.values.front() : 0.0;
        plot.input.lines.push_back({a0, b, Tr(chinese, "最佳直线", "best line"), true});
        if (fit->worst) {
            plot.input.lines.push_back(
                {fit->worst->aMax, fit->worst->bMax, Tr(chinese, "最陡直线", "steepest")});
            plot.input.lines.push_back(
                {fit->worst->aMin, fit->worst->bMin, Tr(chinese, "最缓直线", "shallowest")});
        }
    } else {
        GraphCurve best;
        best.best = true;
        for (int i = 0; i <= 200; ++i) {
            const double x = i == 200 ? *hi : *lo + (*hi - *lo) * i / 200;
            best.points.emplace_back(x, fit->Value(x));
        }
        plot.input.curves.push_back(std::move(best));
    }
    if (fit->params.dof > 0) {
        GraphCurve upper, lower;
        for (const auto& [p, half] : fit->Band(*lo, *hi)) {
            upper.points.emplace_back(p.x, p.y + half);
            lower.points.emplace_back(p.x, p.y - half);
        }
        plot.input.curves.push_back(std::move(upper));
        plot.input.curves.push_back(std::move(lower));
        plot.notes << Tr(chinese, "点线：拟合曲线的95 %置信带",
                         "Dotted: the fitted curve's 95 % confidence band");
    }
    // The notes take their lines from the grid's room, under it.
    plot.input.areaHeightMm -= kNoteLineMm * double(plot.notes.size());
    return plot;
}

GraphInput GraphInputOfSheet(const ExperimentSheet& sheet, const QString& x, const QString& y) {
    const std::vector<ColumnEvaluation> columns = EvaluateColumns(sheet);
    std::map<std::size_t, int> counts;
    for (const ColumnEvaluation& c : columns)
        if (!c.rows.empty())
            ++counts[c.rows.size()];
    std::size_t n = 0;
    int most = 0;
    for (const auto& [size, count] : counts)
        if (count > most) {
            most = count;
            n = size;
        }
    GraphInput in;
    in.x = x;
    in.y = y;
    in.title = sheet.title;
    in.fromSheet = true;
    for (const ColumnEvaluation& c : columns) {
        if (c.rows.size() != n || n == 0)
            continue;
        GraphColumn g;
        g.name = c.name;
        for (const Quantity& q : sheet.base.quantities)
            if (q.name == c.name)
                g.unit = q.unit;
        g.values = c.rows;
        if (c.Ok() && c.stats.uB > 0)
            g.u = {c.stats.uB};
        in.columns.push_back(std::move(g));
    }
    return in;
}

SheetFit SheetFitOf(const GraphInput& in, const GraphFitOptions& o, const GraphFit& fit,
                    const QString& xUnit, const QString& yUnit) {
    if (!fit.Converged())
        Fail(QStringLiteral("拟合未收敛，不能交给实验表。"),
             QStringLiteral("The fit did not converge: there is nothing to hand to the sheet."));
    SheetFit f;
    f.params = fit.params.names;
    const bool yIsColumn =
        std::any_of(in.columns.begin(), in.columns.end(),
                    [&](const GraphColumn& c) { return c.name == in.y.trimmed(); });
    if (in.fromSheet && (fit.method == GraphMethod::Ordinary ||
                         (fit.method == GraphMethod::Weighted && yIsColumn))) {
        f.x = in.x.trimmed();
        f.y = in.y.trimmed();
        f.model = fit.model;
        if (!fit.line && PolynomialDegree(fit.model) == 0)
            f.start = o.start;
        f.weighted = o.weighted;
        f.scale = o.scale;
        return f;
    }
    f.given = fit.params;
    f.given.failure.clear();
    // The unit of a·x^j's coefficient is y's over x's to the j-th; a formula's are unknown.
    auto coefficientUnit = [&](int j) -> QString {
        if (j == 0)
            return yUnit;
        if (xUnit.isEmpty())
            return {};
        const bool compound = xUnit.contains(QRegularExpression(QStringLiteral("[*/·^ ]")));
        const QString base = compound ? QStringLiteral("(%1)").arg(xUnit) : xUnit;
        const QString x = j == 1 ? base : QStringLiteral("%1^%2").arg(base).arg(j);
        return (yUnit.isEmpty() ? QStringLiteral("1") : yUnit) + QLatin1Char('/') +
               (j == 1 || !compound ? x : QStringLiteral("(%1)").arg(x));
    };
    const int degree = fit.model == QLatin1String("line")     ? 1
                       : fit.model == QLatin1String("origin") ? -1
                                                              : PolynomialDegree(fit.model);
    for (std::size_t i = 0; i < fit.params.Size(); ++i)
        f.units << (degree == -1 ? coefficientUnit(1)
                    : degree > 0 ? coefficientUnit(int(i))
                                 : QString());
    return f;
}

} // namespace lab
