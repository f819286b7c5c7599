// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/CurveFitReport.h"
#include "lab/JsonText.h"

#include <QStringList>

#include <cmath>

namespace lab {

namespace {

QByteArray Number(double v) {
    return JsonNumber(v);
}

QByteArray Number(const std::optional<double>& v) {
    return v ? Number(*v) : QByteArray("null");
}

QByteArray Matrix(const FittedParams& p, bool correlation) {
    QByteArray out = "[";
    for (std::size_t i = 0; i < p.Size(); ++i) {
        out += i ? ", [" : "[";
        for (std::size_t j = 0; j < p.Size(); ++j) {
            if (j)
                out += ", ";
            out += p.cov.empty() ? QByteArray("null")
                                 : Number(correlation ? p.Correlation(i, j) : p.Cov(i, j));
        }
        out += "]";
    }
    return out + "]";
}

// Ten significant digits, the decimal separator as the reader's.
QString Figure(double v, QChar sep) {
    QString s = QString::number(v, 'g', 10);
    if (sep != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), sep);
    return s;
}

QString Tr(bool chinese, const char* zh, const char* en) {
    return QString::fromUtf8(chinese ? zh : en);
}

} // namespace

QByteArray ParamsJsonFields(const FittedParams& p, bool withFit) {
    QByteArray out = "\"params\": [";
    for (std::size_t i = 0; i < p.Size(); ++i) {
        if (i)
            out += ", ";
        out += "{\"name\": " + JsonString(p.names.value(qsizetype(i))) +
               ", \"value\": " + Number(p.values[i]) +
               ", \"u\": " + (p.cov.empty() ? QByteArray("null") : Number(p.U(i))) + "}";
    }
    out += "], \"cov\": " + Matrix(p, false);
    out += ", \"corr\": " + Matrix(p, true);
    if (withFit) {
        out += ", \"chi2_dof\": " + Number(p.chi2Dof);
        out += ", \"s_res\": " + Number(p.sRes);
        out += ", \"dof\": " + QByteArray::number(p.dof);
    }
    out += ", \"converged\": " + QByteArray(p.converged ? "true" : "false");
    out += ", \"iterations\": " + QByteArray::number(p.iterations);
    return out;
}

QByteArray PredictionJsonField(const Prediction& p) {
    return "\"prediction\": {\"x\": " + Number(p.x) + ", \"y\": " + Number(p.y) +
           ", \"u\": " + Number(p.u) + "}";
}

QByteArray CurveJson(const CurveFit& fit, const std::optional<Prediction>& at) {
    QByteArray out = "{\"n\": " + QByteArray::number(qulonglong(fit.n)) +
                     ", \"model\": " + JsonString(fit.model) + ", ";
    out += ParamsJsonFields(fit.params);
    out += ", \"effective_variance\": " + QByteArray(fit.effectiveVariance ? "true" : "false");
    if (at)
        out += ", " + PredictionJsonField(*at);
    return out + "}\n";
}

QByteArray YorkJson(const YorkFit& fit, const std::optional<Prediction>& at) {
    const FittedParams& p = fit.params;
    QByteArray out = "{\"n\": " + QByteArray::number(qulonglong(fit.n));
    out += ", \"a\": " + Number(p.values[0]) + ", \"b\": " + Number(p.values[1]);
    out += ", \"sa\": " + Number(p.U(0)) + ", \"sb\": " + Number(p.U(1));
    out += ", \"S\": " + Number(fit.S) + ", ";
    out += ParamsJsonFields(p);
    if (at)
        out += ", " + PredictionJsonField(*at);
    return out + "}\n";
}

QByteArray WorstLinesJson(const WorstLines& w, std::size_t n) {
    return "{\"n\": " + QByteArray::number(qulonglong(n)) + ", \"b_max\": " + Number(w.bMax) +
           ", \"a_max\": " + Number(w.aMax) + ", \"b_min\": " + Number(w.bMin) +
           ", \"a_min\": " + Number(w.aMin) + ", \"sb_graph\": " + Number(w.SbGraph()) +
           ", \"through_all\": " + QByteArray(w.throughAll ? "true" : "false") + "}\n";
}

namespace {

report::Document TextDocument() {
    report::Document doc;
    doc.lineEnd = QStringLiteral("\n");
    return doc;
}

void Line(report::Document& doc, const QString& text) {
    doc.Add({report::Paragraph{report::Formula(text)}});
}

void AddParams(report::Document& doc, const FittedParams& p, bool chinese, QChar sep) {
    // The lines for every format; the same figures as a table, for the rich ones and the CSV.
    report::Table values;
    values.header = {{{Tr(chinese, "参数", "Parameter")}},
                     {{Tr(chinese, "值", "Value")}},
                     {{Tr(chinese, "标准不确定度", "Standard uncertainty")}}};
    for (std::size_t i = 0; i < p.Size(); ++i) {
        const QString name = p.names.value(qsizetype(i));
        Line(doc, QStringLiteral("%1 = %2 ± %3")
                      .arg(name, Figure(p.values[i], sep), Figure(p.U(i), sep)));
        values.rows.append(
            {report::Formula(name), {{Figure(p.values[i], sep)}}, {{Figure(p.U(i), sep)}}});
    }
    doc.Add({std::move(values), false});
    Line(doc, QStringLiteral("ν = %1").arg(p.dof));
    if (p.sRes)
        Line(doc, QStringLiteral("s_res = %1").arg(Figure(*p.sRes, sep)));
    if (p.chi2Dof)
        Line(doc, QStringLiteral("χ²/ν = %1").arg(Figure(*p.chi2Dof, sep)));
    for (const bool correlation : {false, true}) {
        // A row's name leads it, under the names of the columns.
        report::Table m;
        m.caption = {{correlation ? Tr(chinese, "相关系数矩阵：", "Correlation matrix:")
                                  : Tr(chinese, "协方差矩阵：", "Covariance matrix:")}};
        m.textSeparator = QStringLiteral("  ");
        m.headerInText = false;
        m.header.append(report::Runs{});
        for (std::size_t j = 0; j < p.Size(); ++j)
            m.header.append(report::Formula(p.names.value(qsizetype(j))));
        for (std::size_t i = 0; i < p.Size(); ++i) {
            QList<report::Runs> row{report::Formula(p.names.value(qsizetype(i)))};
            for (std::size_t j = 0; j < p.Size(); ++j)
                row.append({{Figure(correlation ? p.Correlation(i, j) : p.Cov(i, j), sep)}});
            m.rows.append(row);
        }
        doc.Add({std::move(m)});
    }
}

void AddResiduals(report::Document& doc, const FitData& data, const std::vector<double>& fitted,
                  bool chinese, QChar sep) {
    report::Table t;
    t.caption = {{Tr(chinese, "残差表", "Residuals")}};
    for (const char* h : {"x", "y"})
        t.header.append({{QLatin1String(h)}});
    t.header.append({{Tr(chinese, "拟合值 ŷ", "fitted ŷ")}});
    t.header.append({{Tr(chinese, "残差 y − ŷ", "residual y − ŷ")}});
    for (std::size_t i = 0; i < data.Size() && i < fitted.size(); ++i)
        t.rows.append({{{Figure(data.x[i], sep)}},
                       {{Figure(data.y[i], sep)}},
                       {{Figure(fitted[i], sep)}},
                       {{Figure(data.y[i] - fitted[i], sep)}}});
    doc.Add({std::move(t), false});
}

void AddPrediction(report::Document& doc, const Prediction& p, bool inverse, bool chinese,
                   QChar sep) {
    QString text = PredictionText(p, inverse, chinese, sep);
    text.chop(1);
    Line(doc, text);
}

void Titled(report::Document& doc, const QString& title) {
    doc.title = title;
    doc.Add({report::Heading{{{title}}, 1}, false});
}

} // namespace

QString ParamsText(const FittedParams& p, bool chinese, QChar sep) {
    report::Document doc = TextDocument();
    AddParams(doc, p, chinese, sep);
    return report::ToText(doc);
}

QString PredictionText(const Prediction& p, bool inverse, bool chinese, QChar sep) {
    if (inverse)
        return Tr(chinese, "y = %1 处 x = %2 ± %3\n", "At y = %1: x = %2 ± %3\n")
            .arg(Figure(p.y, sep), Figure(p.x, sep), Figure(p.u, sep));
    return Tr(chinese, "x = %1 处 y = %2 ± %3\n", "At x = %1: y = %2 ± %3\n")
        .arg(Figure(p.x, sep), Figure(p.y, sep), Figure(p.u, sep));
}

report::Document CurveDocument(const CurveFit& fit, const FitData* data,
                               const std::optional<Prediction>& at, bool chinese, QChar sep) {
    report::Document doc = TextDocument();
    doc.decimalSeparator = sep;
    Titled(doc, Tr(chinese, "曲线拟合", "Curve fit"));
    Line(doc, Tr(chinese, "模型：y = %1（%2组数据）", "Model: y = %1 (%2 readings)")
                  .arg(fit.model)
                  .arg(fit.n));
    if (fit.degree > 0)
        Line(doc, Tr(chinese, "线性最小二乘（QR分解）", "Linear least squares (QR)"));
    else
        Line(doc, Tr(chinese, "Levenberg–Marquardt，迭代%1次，已收敛",
                     "Levenberg–Marquardt, %1 iterations, converged")
                      .arg(fit.params.iterations));
    if (fit.effectiveVariance)
        Line(doc, Tr(chinese, "权重：有效方差u(y)² + (f′(x)·u(x))²",
                     "Weights: effective variance u(y)² + (f′(x)·u(x))²"));
    AddParams(doc, fit.params, chinese, sep);
    if (at)
        AddPrediction(doc, *at, false, chinese, sep);
    if (data)
        AddResiduals(doc, *data, fit.fitted, chinese, sep);
    return doc;
}

report::Document YorkDocument(const YorkFit& fit, const FitData* data,
                              const std::optional<Prediction>& at, bool chinese, QChar sep) {
    report::Document doc = TextDocument();
    doc.decimalSeparator = sep;
    Titled(doc, Tr(chinese, "约克法直线", "York's line"));
    Line(doc, Tr(chinese, "约克法直线 y = a + b·x（x和y都有误差，%1组数据）",
                 "York's line y = a + b·x (errors in x and y, %1 readings)")
                  .arg(fit.n));
    AddParams(doc, fit.params, chinese, sep);
    Line(doc, QStringLiteral("S = %1").arg(Figure(fit.S, sep)));
    if (at)
        AddPrediction(doc, *at, false, chinese, sep);
    if (data) {
        std::vector<double> fitted;
        for (double x : data->x)
            fitted.push_back(fit.params.values[0] + fit.params.values[1] * x);
        AddResiduals(doc, *data, fitted, chinese, sep);
    }
    return doc;
}

QString CurveText(const CurveFit& fit, const std::optional<Prediction>& at, bool chinese,
                  QChar sep) {
    return report::ToText(CurveDocument(fit, nullptr, at, chinese, sep));
}

QString YorkText(const YorkFit& fit, const std::optional<Prediction>& at, bool chinese, QChar sep) {
    return report::ToText(YorkDocument(fit, nullptr, at, chinese, sep));
}

QString WorstLinesText(const WorstLines& w, bool chinese, QChar sep) {
    QString text;
    if (!w.throughAll)
        text += Tr(chinese,
                   "没有一条直线穿过所有误差棒：以下是穿过第一个和最后一个误差棒相对两端的直线。\n",
                   "No straight line passes through every error bar: these are the lines "
                   "through opposite ends of the first and the last bar.\n");
    text += Tr(chinese, "最陡：y = %1 + %2·x\n", "Steepest: y = %1 + %2·x\n")
                .arg(Figure(w.aMax, sep), Figure(w.bMax, sep));
    text += Tr(chinese, "最缓：y = %1 + %2·x\n", "Shallowest: y = %1 + %2·x\n")
                .arg(Figure(w.aMin, sep), Figure(w.bMin, sep));
    text += Tr(chinese, "作图法斜率的不确定度 (b_max − b_min)/2 = %1\n",
               "The slope's graphical uncertainty (b_max − b_min)/2 = %1\n")
                .arg(Figure(w.SbGraph(), sep));
    return text;
}

} // namespace lab
