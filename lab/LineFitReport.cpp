// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/LineFitReport.h"
#include "lab/JsonText.h"

#include "lab/Rounding.h"
#include "platform/NumText.h"

#include <QStringList>

#include <cmath>

namespace lab {

namespace {

QString Num(double v, QChar sep) {
    return FloatToStr(v, sep);
}

bool Plain(const QString& unit) {
    for (QChar c : unit)
        if (c == QLatin1Char('/') || c == QChar(0x00B7) || c == QLatin1Char('*') ||
            c == QLatin1Char(' '))
            return false;
    return true;
}

QString Group(const QString& unit) {
    return Plain(unit) ? unit : QLatin1Char('(') + unit + QLatin1Char(')');
}

QString Per(const QString& y, const QString& x) {
    if (x.isEmpty())
        return y;
    return (y.isEmpty() ? QStringLiteral("1") : Group(y)) + QLatin1Char('/') + Group(x);
}

QString Times(const QString& y, const QString& x) {
    if (x.isEmpty() || y.isEmpty())
        return x.isEmpty() ? y : x;
    return Group(y) + QChar(0x00B7) + Group(x);
}

QString Result(const QString& name, double value, const std::optional<double>& u,
               const QString& unit, QChar sep) {
    if (u && *u > 0)
        return ResultLine(name, value, *u, unit, QString(), 2, false, sep);
    // No scatter to round by: the value as it is, and a zero uncertainty said as such.
    QString line = name + QStringLiteral(" = ");
    line += u ? QStringLiteral("(%1 ± 0)").arg(FloatToStr(value, sep)) : FloatToStr(value, sep);
    if (!unit.isEmpty())
        line += QLatin1Char(' ') + unit;
    return line;
}

// "x²", "(ln x)²"; "xy", "ln x·ln y".
QString Square(const QString& s) {
    return (s.size() == 1 ? s : QLatin1Char('(') + s + QLatin1Char(')')) + QChar(0x00B2);
}
QString Product(const QString& a, const QString& b) {
    return a.size() == 1 && b.size() == 1 ? a + b : a + QChar(0x00B7) + b;
}

void Json(QByteArray& out, const char* key, const std::optional<double>& v) {
    out += '"';
    out += key;
    out += "\": ";
    out += v ? JsonNumber(*v) : QByteArray("null");
}

} // namespace

QString XSymbol(FitModel model) {
    return QString::fromUtf8(ModelRow(model).xSymbol);
}

QString YSymbol(FitModel model) {
    return QString::fromUtf8(ModelRow(model).ySymbol);
}

namespace {

// The slope as the result lines name it: b of the lines, B of the curves, with its unit.
struct Slope {
    QString name;
    double value;
    std::optional<double> u;
    QString unit;
};

Slope SlopeOf(const FitResult& fit, const FitUnits& u) {
    switch (fit.options.model) {
    case FitModel::Exp:
        return {QStringLiteral("B"), *fit.B, fit.sB, Per(QString(), u.x)};
    case FitModel::Power:
        return {QStringLiteral("B"), *fit.B, fit.sB, QString()};
    case FitModel::Inverse:
        return {QStringLiteral("b"), fit.b, fit.sb, Times(u.y, u.x)};
    case FitModel::Line:
    case FitModel::Origin:
        break;
    }
    return {QStringLiteral("b"), fit.b, fit.sb, Per(u.y, u.x)};
}

} // namespace

QList<FitRow> FitRows(const FitResult& fit, bool zh, QChar sep, int intermediateDigits) {
    const FitOptions& o = fit.options;
    const Slope slope = SlopeOf(fit, {});
    const int digits =
        IntermediateDigits(intermediateDigits, slope.value, slope.u.value_or(0), 2, false);
    const auto Num = [sep, digits](double v) { return SignificantText(v, digits, sep); };
    const auto Opt = [&Num](const std::optional<double>& v) {
        return v ? Num(*v) : QStringLiteral("—");
    };
    const bool diff = o.method == FitMethod::Differences;
    const bool origin = o.model == FitModel::Origin;
    QList<FitRow> rows;
    auto add = [&](const QString& chinese, const QString& english, const QString& value) {
        rows.append({zh ? chinese : english, value});
    };
    const QString method =
        diff ? (zh ? QStringLiteral("逐差法") : QStringLiteral("successive differences"))
        : o.weighted
            ? (zh ? QStringLiteral("加权最小二乘法") : QStringLiteral("weighted least squares"))
            : (zh ? QStringLiteral("最小二乘法") : QStringLiteral("least squares"));
    add(QStringLiteral("方法"), QStringLiteral("Method"), method);
    add(QStringLiteral("模型"), QStringLiteral("Model"), ModelEquation(o.model));
    if (o.model == FitModel::Exp || o.model == FitModel::Power || o.model == FitModel::Inverse)
        add(QStringLiteral("拟合的直线"), QStringLiteral("Line fitted"), FittedLineText(o.model));
    add(QStringLiteral("数据个数n"), QStringLiteral("Readings n"), IntToStr(qint64(fit.n)));
    add(QStringLiteral("自由度ν"), QStringLiteral("Degrees of freedom ν"), IntToStr(fit.dof));

    const QString X = XSymbol(o.model), Y = YSymbol(o.model);
    if (diff) {
        add(QStringLiteral("分组数k=n/2"), QStringLiteral("Half the readings k=n/2"),
            IntToStr(qint64(fit.k)));
        add(QStringLiteral("x的间隔Δx"), QStringLiteral("Step of x Δx"), Num(fit.step));
        for (std::size_t i = 0; i < fit.diffs.size(); ++i) {
            const DiffRow& d = fit.diffs[i];
            const QString label =
                QStringLiteral("δ%1=y%2−y%3").arg(i + 1).arg(d.high + 1).arg(d.low + 1);
            rows.append({label, Num(d.dy)});
        }
        add(QStringLiteral("差值的平均δ̄"), QStringLiteral("Mean difference δ̄"), Num(fit.meanDiff));
        add(QStringLiteral("差值的标准差s(δ)"),
            QStringLiteral("Standard deviation of the differences s(δ)"), Num(fit.sDiff));
        add(QStringLiteral("斜率b=δ̄/(k·Δx)"), QStringLiteral("Slope b=δ̄/(k·Δx)"), Num(fit.b));
        add(QStringLiteral("b的标准不确定度s_b=s(δ)/(√k·k·Δx)"),
            QStringLiteral("Standard uncertainty of b s_b=s(δ)/(√k·k·Δx)"), Opt(fit.sb));
        add(QStringLiteral("Σx"), QStringLiteral("Σx"), Num(fit.sx));
        add(QStringLiteral("Σy"), QStringLiteral("Σy"), Num(fit.sy));
        add(QStringLiteral("截距a=ȳ−b·x̄"), QStringLiteral("Intercept a=ȳ−b·x̄"), Num(fit.a));
        return rows;
    }

    const QString w = o.weighted ? QStringLiteral("w") : QString();
    const QString s = QStringLiteral("Σ") + w;
    if (o.weighted)
        add(QStringLiteral("权重之和Σw (w=1/u²)"), QStringLiteral("Sum of weights Σw (w=1/u²)"),
            Num(fit.sw));
    rows.append({s + X, Num(fit.sx)});
    rows.append({s + Y, Num(fit.sy)});
    rows.append({s + Square(X), Num(fit.sxx)});
    rows.append({s + Product(X, Y), Num(fit.sxy)});
    rows.append({s + Square(Y), Num(fit.syy)});
    if (!origin)
        add(QStringLiteral("截距a"), QStringLiteral("Intercept a"), Num(fit.a));
    add(QStringLiteral("斜率b"), QStringLiteral("Slope b"), Num(fit.b));
    if (!origin)
        add(QStringLiteral("a的标准不确定度s_a"), QStringLiteral("Standard uncertainty of a s_a"),
            Opt(fit.sa));
    add(QStringLiteral("b的标准不确定度s_b"), QStringLiteral("Standard uncertainty of b s_b"),
        Opt(fit.sb));
    add(QStringLiteral("相关系数r"), QStringLiteral("Correlation coefficient r"), Opt(fit.r));
    if (origin)
        add(QStringLiteral("决定系数R²(不减平均值)"),
            QStringLiteral("Coefficient of determination R² (uncentred)"), Opt(fit.R2));
    else
        add(QStringLiteral("决定系数R²"), QStringLiteral("Coefficient of determination R²"),
            Opt(fit.R2));
    add(QStringLiteral("残差标准差s"), QStringLiteral("Residual standard deviation s"),
        Opt(fit.sRes));
    if (o.weighted)
        rows.append({QStringLiteral("χ²/ν"), Opt(fit.chi2Dof)});
    if (fit.HasCurve()) {
        add(QStringLiteral("A=e^a"), QStringLiteral("A=e^a"), Num(*fit.A));
        add(QStringLiteral("A的标准不确定度s_A=A·s_a"),
            QStringLiteral("Standard uncertainty of A s_A=A·s_a"), Opt(fit.sA));
        add(QStringLiteral("B=b"), QStringLiteral("B=b"), Num(*fit.B));
        add(QStringLiteral("B的标准不确定度s_B"), QStringLiteral("Standard uncertainty of B s_B"),
            Opt(fit.sB));
    }
    return rows;
}

QStringList ResultLines(const FitResult& fit, const FitUnits& u, QChar sep) {
    const bool diff = fit.options.method == FitMethod::Differences;
    const Slope s = SlopeOf(fit, u);
    const QString slope = Result(s.name, s.value, s.u, s.unit, sep);
    switch (fit.options.model) {
    case FitModel::Line:
        return {slope, Result(QStringLiteral("a"), fit.a, diff ? std::nullopt : fit.sa, u.y, sep)};
    case FitModel::Origin:
        return {slope};
    case FitModel::Exp:
        return {slope, Result(QStringLiteral("A"), *fit.A, fit.sA, u.y, sep)};
    case FitModel::Power:
        // A carries the unit of y over x^B, which no unit text says plainly.
        return {slope, Result(QStringLiteral("A"), *fit.A, fit.sA, QString(), sep)};
    case FitModel::Inverse:
        return {slope, Result(QStringLiteral("a"), fit.a, fit.sa, u.y, sep)};
    }
    return {};
}

std::optional<Quantity> SlopeQuantity(const FitResult& fit, const FitUnits& units) {
    const Slope s = SlopeOf(fit, units);
    if (!s.u)
        return std::nullopt;
    Quantity q;
    q.name = s.name;
    q.unit = s.unit;
    q.value = s.value;
    if (fit.options.weighted)
        q.typeB.push_back({*s.u, Distribution::Standard});
    else {
        q.uA = *s.u;
        q.dofA = fit.dof;
    }
    return q;
}

report::Document FitDocument(const FitResult& fit, const FitData* data, const FitUnits& units,
                             bool zh, QChar sep, int intermediateDigits) {
    report::Document doc;
    doc.decimalSeparator = sep;
    doc.title = zh ? QStringLiteral("直线拟合") : QStringLiteral("Line Fit");
    doc.Add({report::Heading{
        {{zh ? QStringLiteral("直线拟合Line Fit") : QStringLiteral("Line Fit")}}, 1}});
    report::Table rows;
    rows.textSeparator = QStringLiteral("=");
    rows.headerInText = false;
    rows.header = {{{zh ? QStringLiteral("项目") : QStringLiteral("Item")}},
                   {{zh ? QStringLiteral("值") : QStringLiteral("Value")}}};
    for (const FitRow& row : FitRows(fit, zh, sep, intermediateDigits))
        rows.rows.append({report::Formula(row.label), report::Formula(row.value)});
    doc.Add({std::move(rows)});
    for (const QString& line : ResultLines(fit, units, sep))
        doc.Add({report::ResultLine{report::Formula(line)}});
    if (!data)
        return doc;
    const FitModel model = fit.options.model;
    const bool transformed =
        model == FitModel::Exp || model == FitModel::Power || model == FitModel::Inverse;
    const QString Y = YSymbol(model);
    report::Table residuals;
    residuals.caption = {{zh ? QStringLiteral("残差表") : QStringLiteral("Residuals")}};
    QStringList header{QStringLiteral("x"), QStringLiteral("y")};
    if (transformed)
        header << XSymbol(model) << Y;
    header << (zh ? QStringLiteral("拟合值") : QStringLiteral("fitted ")) + Y
           << (zh ? QStringLiteral("残差") : QStringLiteral("residual ")) + Y;
    for (const QString& h : header)
        residuals.header.append(report::Formula(h));
    for (std::size_t i = 0; i < data->Size(); ++i) {
        QStringList cells{Num(data->x[i], sep), Num(data->y[i], sep)};
        if (transformed)
            cells << Num(fit.X[i], sep) << Num(fit.Y[i], sep);
        cells << Num(fit.fitted[i], sep) << Num(fit.residuals[i], sep);
        QList<report::Runs> row;
        for (const QString& c : cells)
            row.append({{c}});
        residuals.rows.append(row);
    }
    doc.Add({std::move(residuals), false});
    return doc;
}

QString FitReport(const FitResult& fit, const FitUnits& units, bool chinese, QChar sep,
                  int intermediateDigits) {
    return report::ToText(FitDocument(fit, nullptr, units, chinese, sep, intermediateDigits));
}

QString FitCopyText(const FitResult& fit, const FitData& data, const FitUnits& units, bool zh,
                    QChar sep, int intermediateDigits) {
    QStringList lines;
    for (const FitRow& row : FitRows(fit, zh, sep, intermediateDigits))
        lines << row.label + QLatin1Char('\t') + row.value;
    lines << ResultLines(fit, units, sep);
    lines << QString();
    const FitModel model = fit.options.model;
    const bool transformed =
        model == FitModel::Exp || model == FitModel::Power || model == FitModel::Inverse;
    const QString Y = YSymbol(model);
    QStringList header{QStringLiteral("x"), QStringLiteral("y")};
    if (transformed)
        header << XSymbol(model) << Y;
    header << (zh ? QStringLiteral("拟合值") : QStringLiteral("fitted ")) + Y
           << (zh ? QStringLiteral("残差") : QStringLiteral("residual ")) + Y;
    lines << header.join(QLatin1Char('\t'));
    for (std::size_t i = 0; i < data.Size(); ++i) {
        QStringList row{Num(data.x[i], sep), Num(data.y[i], sep)};
        if (transformed)
            row << Num(fit.X[i], sep) << Num(fit.Y[i], sep);
        row << Num(fit.fitted[i], sep) << Num(fit.residuals[i], sep);
        lines << row.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QByteArray FitJson(const FitResult& fit, const FitUnits& units) {
    const bool origin = fit.options.model == FitModel::Origin;
    QByteArray out = "{";
    auto next = [&] { out += ", "; };
    out += "\"n\": " + QByteArray::number(qulonglong(fit.n));
    next();
    out += "\"dof\": " + QByteArray::number(fit.dof);
    next();
    Json(out, "a", origin ? std::nullopt : std::optional<double>(fit.a));
    next();
    Json(out, "b", fit.b);
    next();
    Json(out, "sa", fit.sa);
    next();
    Json(out, "sb", fit.sb);
    next();
    Json(out, "r", fit.r);
    next();
    Json(out, "R2", fit.R2);
    next();
    Json(out, "s_res", fit.sRes);
    next();
    Json(out, "chi2_dof", fit.chi2Dof);
    next();
    out += "\"result\": " + JsonString(ResultLines(fit, units, QLatin1Char('.')).value(0));
    next();
    Json(out, "A", fit.A);
    next();
    Json(out, "B", fit.B);
    next();
    Json(out, "sA", fit.sA);
    next();
    Json(out, "sB", fit.sB);
    out += "}\n";
    return out;
}

} // namespace lab
