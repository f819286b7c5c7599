// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/CurveFitReport.h"

#include <QStringList>

#include <charconv>
#include <cmath>

namespace lab {

namespace {

QByteArray Number(double v) {
    if (!std::isfinite(v))
        return "null";
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return QByteArray(buf, int(res.ptr - buf));
}

QByteArray Number(const std::optional<double>& v) {
    return v ? Number(*v) : QByteArray("null");
}

QByteArray String(const QString& s) {
    QByteArray out = "\"";
    for (QChar c : s) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            out += '\\';
            out += char(c.unicode());
        } else if (c.unicode() < 0x20) {
            out +=
                QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0')).toLatin1();
        } else {
            out += QString(c).toUtf8();
        }
    }
    return out + '"';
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
        out += "{\"name\": " + String(p.names.value(qsizetype(i))) +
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
                     ", \"model\": " + String(fit.model) + ", ";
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

QString ParamsText(const FittedParams& p, bool chinese, QChar sep) {
    QStringList lines;
    for (std::size_t i = 0; i < p.Size(); ++i)
        lines << QStringLiteral("%1 = %2 ± %3")
                     .arg(p.names.value(qsizetype(i)), Figure(p.values[i], sep),
                          Figure(p.U(i), sep));
    lines << QStringLiteral("ν = %1").arg(p.dof);
    if (p.sRes)
        lines << QStringLiteral("s_res = %1").arg(Figure(*p.sRes, sep));
    if (p.chi2Dof)
        lines << QStringLiteral("χ²/ν = %1").arg(Figure(*p.chi2Dof, sep));
    for (const bool correlation : {false, true}) {
        lines << (correlation ? Tr(chinese, "相关系数矩阵：", "Correlation matrix:")
                              : Tr(chinese, "协方差矩阵：", "Covariance matrix:"));
        for (std::size_t i = 0; i < p.Size(); ++i) {
            QStringList row;
            for (std::size_t j = 0; j < p.Size(); ++j)
                row << Figure(correlation ? p.Correlation(i, j) : p.Cov(i, j), sep);
            lines << QStringLiteral("  ") + row.join(QStringLiteral("  "));
        }
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString PredictionText(const Prediction& p, bool inverse, bool chinese, QChar sep) {
    if (inverse)
        return Tr(chinese, "y = %1 处 x = %2 ± %3\n", "At y = %1: x = %2 ± %3\n")
            .arg(Figure(p.y, sep), Figure(p.x, sep), Figure(p.u, sep));
    return Tr(chinese, "x = %1 处 y = %2 ± %3\n", "At x = %1: y = %2 ± %3\n")
        .arg(Figure(p.x, sep), Figure(p.y, sep), Figure(p.u, sep));
}

QString CurveText(const CurveFit& fit, const std::optional<Prediction>& at, bool chinese,
                  QChar sep) {
    QString head = Tr(chinese, "模型：y = %1（%2组数据）\n", "Model: y = %1 (%2 readings)\n")
                       .arg(fit.model)
                       .arg(fit.n);
    if (fit.degree > 0)
        head += Tr(chinese, "线性最小二乘（QR分解）\n", "Linear least squares (QR)\n");
    else
        head += Tr(chinese, "Levenberg–Marquardt，迭代%1次，已收敛\n",
                   "Levenberg–Marquardt, %1 iterations, converged\n")
                    .arg(fit.params.iterations);
    if (fit.effectiveVariance)
        head += Tr(chinese, "权重：有效方差u(y)² + (f′(x)·u(x))²\n",
                   "Weights: effective variance u(y)² + (f′(x)·u(x))²\n");
    QString text = head + ParamsText(fit.params, chinese, sep);
    if (at)
        text += PredictionText(*at, false, chinese, sep);
    return text;
}

QString YorkText(const YorkFit& fit, const std::optional<Prediction>& at, bool chinese, QChar sep) {
    QString text = Tr(chinese, "约克法直线 y = a + b·x（x和y都有误差，%1组数据）\n",
                      "York's line y = a + b·x (errors in x and y, %1 readings)\n")
                       .arg(fit.n);
    text += ParamsText(fit.params, chinese, sep);
    text += QStringLiteral("S = %1\n").arg(Figure(fit.S, sep));
    if (at)
        text += PredictionText(*at, false, chinese, sep);
    return text;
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
