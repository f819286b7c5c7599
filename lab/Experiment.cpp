// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Experiment.h"

#include "lab/Rounding.h"
#include "lab/UncertaintyReport.h"
#include "platform/Exception.h"
#include "platform/NumText.h"
#include "platform/TextFile.h"

#include <Eigen/Eigenvalues>

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace lab {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// What rounding leaves of a zero eigenvalue in a correlation matrix of up to kMaxQuantities.
constexpr double kEigenTolerance = 1e-10;

[[noreturn]] void Bad(const QString& chinese, const QString& english) {
    throw Exception(Bilingual(QStringLiteral("不是可用的实验表：") + chinese,
                              QStringLiteral("Not a usable lab sheet: ") + english));
}

[[noreturn]] void Fail(const QString& chinese, const QString& english) {
    throw Exception(Bilingual(chinese, english));
}

QString Text(const QJsonObject& o, const QString& key, const QString& where) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return QString();
    if (!v.isString())
        Bad(QStringLiteral("%1 的 %2 应当是文字").arg(where, key),
            QStringLiteral("the %2 of %1 must be a text").arg(where, key));
    return v.toString();
}

std::vector<ResultDefinition> ParseResults(const QJsonValue& v) {
    if (!v.isArray())
        Bad(QStringLiteral("没有 results 列表"), QStringLiteral("there is no results list"));
    std::vector<ResultDefinition> out;
    const QJsonArray list = v.toArray();
    for (int i = 0; i < list.size(); ++i) {
        const QString where = QStringLiteral("results[%1]").arg(i + 1);
        if (!list.at(i).isObject())
            Bad(QStringLiteral("%1 应当是对象").arg(where),
                QStringLiteral("%1 must be an object").arg(where));
        const QJsonObject o = list.at(i).toObject();
        ResultDefinition r{Text(o, QStringLiteral("name"), where),
                           Text(o, QStringLiteral("unit"), where),
                           Text(o, QStringLiteral("formula"), where)};
        // An empty formula reports a sheet's only quantity by itself, as in version 1.
        if (r.name.isEmpty())
            Bad(QStringLiteral("%1 应有 name").arg(where),
                QStringLiteral("%1 needs a name").arg(where));
        out.push_back(r);
    }
    return out;
}

std::vector<CorrelationSpec> ParseCorrelations(const QJsonValue& v) {
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        Bad(QStringLiteral("correlations 应当是列表"),
            QStringLiteral("correlations must be a list"));
    std::vector<CorrelationSpec> out;
    const QJsonArray list = v.toArray();
    for (int i = 0; i < list.size(); ++i) {
        const QString where = QStringLiteral("correlations[%1]").arg(i + 1);
        const QJsonObject o = list.at(i).toObject();
        const QJsonArray between = o.value(QLatin1String("between")).toArray();
        if (!list.at(i).isObject() || between.size() != 2 || !between.at(0).isString() ||
            !between.at(1).isString())
            Bad(QStringLiteral("%1 应有 between：两个名称").arg(where),
                QStringLiteral("%1 needs between: two names").arg(where));
        CorrelationSpec c;
        c.first = between.at(0).toString();
        c.second = between.at(1).toString();
        const QJsonValue r = o.value(QLatin1String("r"));
        const QJsonValue from = o.value(QLatin1String("from"));
        if (from == QJsonValue(QStringLiteral("readings")) && r.isUndefined()) {
            c.fromReadings = true;
        } else if (from.isUndefined() && r.isDouble()) {
            c.r = r.toDouble();
        } else {
            Bad(QStringLiteral("%1 应有数 r 或 \"from\": \"readings\" 之一").arg(where),
                QStringLiteral("%1 needs either a number r or \"from\": \"readings\"").arg(where));
        }
        out.push_back(c);
    }
    return out;
}

// The error of a result's formula, with the result named in both languages.
[[noreturn]] void InResult(const QString& name, const Exception& e) {
    const QString& m = e.Message();
    const qsizetype cut = m.indexOf(QLatin1Char('\n'));
    const QString zh = cut < 0 ? m : m.left(cut), en = cut < 0 ? m : m.mid(cut + 1);
    Fail(QStringLiteral("结果 %1：%2").arg(name, zh),
         QStringLiteral("Result %1: %2").arg(name, en));
}

// Results in an order where each comes after those its formula names; a cycle is refused with
// its members in order.
std::vector<int> DependencyOrder(const std::vector<ResultDefinition>& results,
                                 const std::vector<std::vector<int>>& uses) {
    std::vector<int> order, state(results.size(), 0), path;
    std::function<void(int)> visit = [&](int i) {
        if (state[std::size_t(i)] == 2)
            return;
        if (state[std::size_t(i)] == 1) {
            QStringList cycle;
            for (auto it = std::find(path.begin(), path.end(), i); it != path.end(); ++it)
                cycle << results[std::size_t(*it)].name;
            cycle << results[std::size_t(i)].name;
            const QString text = cycle.join(QStringLiteral(" → "));
            Fail(QStringLiteral("结果互相依赖，成了循环：%1").arg(text),
                 QStringLiteral("The results depend on each other in a cycle: %1").arg(text));
        }
        state[std::size_t(i)] = 1;
        path.push_back(i);
        for (int j : uses[std::size_t(i)])
            visit(j);
        path.pop_back();
        state[std::size_t(i)] = 2;
        order.push_back(i);
    };
    for (int i = 0; i < int(results.size()); ++i)
        visit(i);
    return order;
}

struct Pair {
    int i, j;
    double r;
};

// The inputs' correlation matrix (identity but for 'pairs'); refused unless positive
// semi-definite.
std::vector<Pair> Correlations(const ExperimentSheet& sheet,
                               const std::vector<QuantityResult>& inputs) {
    QHash<QString, int> index;
    for (int i = 0; i < int(inputs.size()); ++i)
        index.insert(inputs[std::size_t(i)].name, i);
    std::vector<Pair> pairs;
    for (const CorrelationSpec& c : sheet.correlations) {
        const QString pair = QStringLiteral("(%1, %2)").arg(c.first, c.second);
        for (const QString& name : {c.first, c.second})
            if (!index.contains(name))
                Fail(QStringLiteral("相关系数 %1 中的“%2”不是测量量").arg(pair, name),
                     QStringLiteral("The correlation %1 names \"%2\", which is no measured "
                                    "quantity")
                         .arg(pair, name));
        const int i = index.value(c.first), j = index.value(c.second);
        if (i == j)
            Fail(QStringLiteral("相关系数 %1 是一个量与自身的").arg(pair),
                 QStringLiteral("The correlation %1 is of a quantity with itself").arg(pair));
        for (const Pair& p : pairs)
            if ((p.i == i && p.j == j) || (p.i == j && p.j == i))
                Fail(QStringLiteral("相关系数 %1 给了两次").arg(pair),
                     QStringLiteral("The correlation %1 is given twice").arg(pair));
        double r = c.r;
        if (c.fromReadings) {
            const Quantity& a = sheet.base.quantities[std::size_t(i)];
            const Quantity& b = sheet.base.quantities[std::size_t(j)];
            if (!a.hasReadings || !b.hasReadings || a.readings.size() != b.readings.size())
                Fail(QStringLiteral("相关系数 %1 取自同时读数：两者都要有读数，且个数相同")
                         .arg(pair),
                     QStringLiteral("The correlation %1 comes from simultaneous readings: both "
                                    "need readings, as many of each")
                         .arg(pair));
            const QuantityResult& qa = inputs[std::size_t(i)];
            const QuantityResult& qb = inputs[std::size_t(j)];
            const double n = double(a.readings.size());
            double sum = 0;
            for (std::size_t k = 0; k < a.readings.size(); ++k)
                sum += (a.readings[k] - qa.mean) * (b.readings[k] - qb.mean);
            const double covariance = sum / (n * (n - 1));
            r = qa.u > 0 && qb.u > 0 ? std::clamp(covariance / (qa.u * qb.u), -1.0, 1.0) : 0.0;
        } else if (!(r >= -1 && r <= 1)) {
            Fail(QStringLiteral("相关系数 %1 = %2 不在 −1 和 1 之间")
                     .arg(pair, FloatToStr(r, QLatin1Char('.'))),
                 QStringLiteral("The correlation %1 = %2 is outside −1 to 1")
                     .arg(pair, FloatToStr(r, QLatin1Char('.'))));
        }
        pairs.push_back({i, j, r});
    }
    if (!pairs.empty()) {
        // Only the inputs that are correlated: the rest of the matrix is the identity, whose
        // eigenvalues are 1.
        QHash<int, Eigen::Index> row;
        for (const Pair& p : pairs)
            for (int k : {p.i, p.j})
                if (!row.contains(k))
                    row.insert(k, Eigen::Index(row.size()));
        const Eigen::Index n = Eigen::Index(row.size());
        Eigen::MatrixXd m = Eigen::MatrixXd::Identity(n, n);
        for (const Pair& p : pairs)
            m(row.value(p.i), row.value(p.j)) = m(row.value(p.j), row.value(p.i)) = p.r;
        const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(m, Eigen::EigenvaluesOnly);
        const double lowest = solver.eigenvalues().minCoeff();
        if (solver.info() != Eigen::Success || !(lowest >= -kEigenTolerance))
            Fail(QStringLiteral("相关系数不能同时成立：相关矩阵不是半正定的（最小特征值 %1）")
                     .arg(SignificantText(lowest, 3, QLatin1Char('.'))),
                 QStringLiteral("The correlations cannot hold together: their matrix is not "
                                "positive semi-definite (smallest eigenvalue %1)")
                     .arg(SignificantText(lowest, 3, QLatin1Char('.'))));
    }
    return pairs;
}

// √(Σ x_i²) without overflow, in the order given: the same sum as for independent inputs.
double RootSumSquares(const std::vector<double>& x) {
    double scale = 0, sum = 1;
    for (double v : x) {
        v = std::fabs(v);
        if (v == 0)
            continue;
        if (v > scale) {
            sum = 1 + sum * (scale / v) * (scale / v);
            scale = v;
        } else {
            sum += (v / scale) * (v / scale);
        }
    }
    return scale * std::sqrt(sum);
}

QJsonValue Num(double x) {
    return std::isfinite(x) ? QJsonValue(x) : QJsonValue(QJsonValue::Null);
}

const QString kCorrelationLine = QStringLiteral("(correlation)");

} // namespace

ExperimentSheet ParseExperiment(const QByteArray& json) {
    ExperimentSheet sheet;
    // The quantities and settings are version 1's, and so are the errors of a broken file.
    sheet.base = ParseSheetParts(json);
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    const QJsonValue version = o.value(QLatin1String("version"));
    if (version.isUndefined() || version == QJsonValue(1)) {
        const LabSheet& b = sheet.base;
        if (!Trim(b.formula).isEmpty())
            sheet.results.push_back({b.name.isEmpty() ? QStringLiteral("y") : b.name, b.unit,
                                     Trim(b.formula).toString()});
        else if (b.quantities.size() == 1)
            sheet.results.push_back({b.name.isEmpty() ? b.quantities.front().name : b.name,
                                     b.unit.isEmpty() ? b.quantities.front().unit : b.unit,
                                     QString()});
        return sheet;
    }
    if (version != QJsonValue(2))
        Bad(QStringLiteral("version 应为 1 或 2"), QStringLiteral("version must be 1 or 2"));
    sheet.base.formula.clear();
    sheet.base.name.clear();
    sheet.base.unit.clear();
    sheet.results = ParseResults(o.value(QLatin1String("results")));
    sheet.correlations = ParseCorrelations(o.value(QLatin1String("correlations")));
    return sheet;
}

QByteArray ExperimentToJson(const ExperimentSheet& sheet) {
    QJsonObject o = QJsonDocument::fromJson(SheetToJson(sheet.base)).object();
    for (const char* key : {"formula", "name", "unit"})
        o.remove(QLatin1String(key));
    o.insert(QStringLiteral("version"), 2);
    QJsonArray results;
    for (const ResultDefinition& r : sheet.results)
        results.append(QJsonObject{{QStringLiteral("name"), r.name},
                                   {QStringLiteral("unit"), r.unit},
                                   {QStringLiteral("formula"), r.formula}});
    o.insert(QStringLiteral("results"), results);
    QJsonArray correlations;
    for (const CorrelationSpec& c : sheet.correlations) {
        QJsonObject item{{QStringLiteral("between"), QJsonArray{c.first, c.second}}};
        if (c.fromReadings)
            item.insert(QStringLiteral("from"), QStringLiteral("readings"));
        else
            item.insert(QStringLiteral("r"), c.r);
        correlations.append(item);
    }
    o.insert(QStringLiteral("correlations"), correlations);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

ExperimentSheet LoadExperiment(const QString& path) {
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kMaxSheetBytes);
    if (!bytes) {
        const QFileInfo info(path);
        if (info.isFile() && info.size() > kMaxSheetBytes)
            throw Exception(
                Bilingual(QStringLiteral("实验表 %1 太大：上限是 %2 MB")
                              .arg(path)
                              .arg(kMaxSheetBytes / (1024 * 1024)),
                          QStringLiteral("The lab sheet %1 is too large: the limit is %2 MB")
                              .arg(path)
                              .arg(kMaxSheetBytes / (1024 * 1024))));
        throw Exception(Bilingual(QStringLiteral("无法打开文件 %1").arg(path),
                                  QStringLiteral("Cannot open file %1").arg(path)));
    }
    return ParseExperiment(*bytes);
}

void SaveExperiment(const QString& path, const ExperimentSheet& sheet) {
    if (!WriteWholeFile(path, ExperimentToJson(sheet)))
        throw Exception(Bilingual(QStringLiteral("无法创建文件 %1").arg(path),
                                  QStringLiteral("Cannot create file %1").arg(path)));
}

ExperimentEvaluation EvaluateExperiment(const ExperimentSheet& sheet) {
    ExperimentEvaluation e;
    e.sheet = sheet;
    const std::vector<Quantity>& quantities = sheet.base.quantities;
    CheckNames(quantities);
    for (const Quantity& q : quantities)
        e.quantities.push_back(EvaluateQuantity(q));
    const std::size_t nq = quantities.size(), nr = sheet.results.size();
    {
        // Result names obey the quantities' rules and take no quantity's name.
        std::vector<Quantity> all = quantities;
        for (const ResultDefinition& r : sheet.results) {
            // A quantity reported by itself keeps its own name.
            if (Trim(r.formula).isEmpty())
                continue;
            Quantity q;
            q.name = r.name;
            all.push_back(q);
        }
        CheckNames(all);
    }
    const std::vector<Pair> pairs = Correlations(sheet, e.quantities);
    e.correlation.assign(nq * nq, 0.0);
    for (std::size_t i = 0; i < nq; ++i)
        e.correlation[i * nq + i] = 1;
    for (const Pair& p : pairs)
        e.correlation[std::size_t(p.i) * nq + std::size_t(p.j)] =
            e.correlation[std::size_t(p.j) * nq + std::size_t(p.i)] = p.r;

    QStringList names;
    for (const Quantity& q : quantities)
        names << q.name;
    for (const ResultDefinition& r : sheet.results)
        names << r.name;
    std::vector<std::unique_ptr<Formula>> formulas(nr);
    std::vector<std::vector<int>> used(nr), usesResults(nr);
    for (std::size_t i = 0; i < nr; ++i) {
        const ResultDefinition& r = sheet.results[i];
        if (Trim(r.formula).isEmpty()) {
            // A version-1 sheet's single quantity, reported by itself.
            if (nq != 1)
                Fail(QStringLiteral("结果 %1：有多个量时需要公式").arg(r.name),
                     QStringLiteral("Result %1: a formula is needed when there is more than one "
                                    "quantity")
                         .arg(r.name));
            continue;
        }
        try {
            formulas[i] = std::make_unique<Formula>(r.formula, names);
            used[i] = formulas[i]->UsedNames();
        } catch (const Exception& error) {
            InResult(r.name, error);
        }
        for (int k : used[i])
            if (k >= int(nq))
                usesResults[i].push_back(k - int(nq));
    }
    const std::vector<int> order = DependencyOrder(sheet.results, usesResults);

    std::vector<double> x, u;
    for (const QuantityResult& q : e.quantities) {
        x.push_back(q.mean);
        u.push_back(q.u);
    }
    x.resize(nq + nr, 0.0);
    u.resize(nq + nr, 0.0);
    // Each result's sensitivities to the base inputs, and which inputs it rests on.
    std::vector<std::vector<double>> c(nr, std::vector<double>(nq, 0.0));
    std::vector<std::vector<bool>> rests(nr, std::vector<bool>(nq, false));
    e.results.resize(nr);
    for (int index : order) {
        const std::size_t i = std::size_t(index);
        const ResultDefinition& asked = sheet.results[i];
        ExperimentResult& y = e.results[i];
        y.name = asked.name;
        y.unit = asked.unit;
        y.formula = Trim(asked.formula).toString();
        try {
            if (!formulas[i]) {
                y.value = x[0];
                c[i][0] = 1;
                rests[i][0] = true;
            } else {
                y.value = formulas[i]->Eval(x);
                if (std::isinf(y.value))
                    Fail(QStringLiteral("公式在平均值处的值超出了双精度数的范围（除以零？）"),
                         QStringLiteral("The formula's value at the means is outside the double "
                                        "range (a division by zero?)"));
                if (std::isnan(y.value))
                    Fail(QStringLiteral("公式在平均值处没有定义（如负数的平方根或 0/0）"),
                         QStringLiteral("The formula is not defined at the means (such as the "
                                        "square root of a negative number, or 0/0)"));
                for (int k : used[i]) {
                    const double d = formulas[i]->Derivative(k, x, nullptr, u[std::size_t(k)]);
                    if (!std::isfinite(d))
                        Fail(QStringLiteral("∂f/∂%1 在平均值处不是有限的数").arg(names.at(k)),
                             QStringLiteral("∂f/∂%1 is not finite at the means").arg(names.at(k)));
                    if (k < int(nq)) {
                        c[i][std::size_t(k)] += d;
                        rests[i][std::size_t(k)] = true;
                    } else {
                        const std::size_t m = std::size_t(k) - nq;
                        for (std::size_t l = 0; l < nq; ++l) {
                            c[i][l] += d * c[m][l];
                            rests[i][l] = rests[i][l] || rests[m][l];
                        }
                    }
                }
            }
        } catch (const Exception& error) {
            InResult(asked.name, error);
        }
        std::vector<double> contributions;
        std::vector<DofTerm> terms;
        for (std::size_t k = 0; k < nq; ++k) {
            if (!rests[i][k])
                continue;
            const QuantityResult& q = e.quantities[k];
            contributions.push_back(std::fabs(c[i][k]) * q.u);
            if (q.HasTypeA())
                terms.push_back({std::fabs(c[i][k]) * q.uA, q.dofA});
        }
        const double independent = RootSumSquares(contributions);
        double correlated = 0;
        for (const Pair& p : pairs)
            if (rests[i][std::size_t(p.i)] && rests[i][std::size_t(p.j)])
                correlated += 2 * c[i][std::size_t(p.i)] * c[i][std::size_t(p.j)] *
                              u[std::size_t(p.i)] * u[std::size_t(p.j)] * p.r;
        y.u = correlated == 0 ? independent
                              : std::sqrt(std::max(0.0, independent * independent + correlated));
        y.dofEff = WelchSatterthwaite(y.u, terms);
        if (correlated != 0) {
            // Correlation can make u_c far smaller than the terms Welch–Satterthwaite weighs, and
            // ν_eff smaller than that of any input, which means nothing: the least of the inputs'.
            double least = std::numeric_limits<double>::infinity();
            for (std::size_t k = 0; k < nq; ++k)
                if (rests[i][k] && e.quantities[k].HasTypeA())
                    least = std::min(least, e.quantities[k].dof);
            y.dofEff = std::max(y.dofEff, least);
        }
        y.k = CoverageFactor(sheet.base.coverage, y.dofEff);
        y.U = y.k * y.u;
        if (!std::isfinite(y.u) || !std::isfinite(y.U))
            Fail(QStringLiteral("结果 %1 的不确定度超出了双精度数的范围（约 1.8E308）").arg(y.name),
                 QStringLiteral("The uncertainty of result %1 is out of range (beyond about "
                                "1.8E308, the double numbers' limit)")
                     .arg(y.name));
        const double u2 = y.u * y.u;
        for (std::size_t k = 0; k < nq; ++k) {
            if (!rests[i][k])
                continue;
            const QuantityResult& q = e.quantities[k];
            const double contribution = std::fabs(c[i][k]) * q.u;
            y.budget.push_back({q.name, false, q.mean, q.u, q.dof, c[i][k], contribution,
                                u2 > 0 ? 100 * (contribution / y.u) * (contribution / y.u) : kNaN});
        }
        if (correlated != 0)
            y.budget.push_back(
                {kCorrelationLine, true, kNaN, kNaN, kNaN, kNaN, kNaN, 100 * correlated / u2});
        x[nq + i] = y.value;
        u[nq + i] = y.u;
    }

    for (std::size_t a = 0; a < nr; ++a) {
        for (std::size_t b = a + 1; b < nr; ++b) {
            double covariance = 0;
            for (std::size_t k = 0; k < nq; ++k)
                covariance += c[a][k] * c[b][k] * u[k] * u[k];
            for (const Pair& p : pairs) {
                const std::size_t k = std::size_t(p.i), l = std::size_t(p.j);
                covariance += (c[a][k] * c[b][l] + c[a][l] * c[b][k]) * u[k] * u[l] * p.r;
            }
            const double ua = e.results[a].u, ub = e.results[b].u;
            e.mutual.push_back(
                {e.results[a].name, e.results[b].name,
                 ua > 0 && ub > 0 ? std::clamp(covariance / ua / ub, -1.0, 1.0) : kNaN});
        }
    }
    return e;
}

namespace {

// Columns as a console shows them: Chinese characters and full-width forms take two.
qsizetype DisplayWidth(const QString& text) {
    qsizetype width = 0;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        const bool wide = (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                          (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                          (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
        width += wide ? 2 : 1;
    }
    return width;
}

// k unless a name is k (a spring constant): then k_p, as the uncertainty report writes it.
QString Coverage(const ExperimentEvaluation& e, double k, QChar sep) {
    bool taken = false;
    for (const Quantity& q : e.sheet.base.quantities)
        taken = taken || q.name == QLatin1String("k");
    for (const ExperimentResult& r : e.results)
        taken = taken || r.name == QLatin1String("k");
    return (taken ? QStringLiteral("k_p") : QStringLiteral("k")) + CoverageText(k, sep).mid(1);
}

QString ResultLineOf(const ExperimentEvaluation& e, const ExperimentResult& y, QChar sep) {
    return ResultLine(y.name, y.value, y.U, UnitText(y.unit), Coverage(e, y.k, sep),
                      e.sheet.base.digits, e.sheet.base.roundUp, sep);
}

} // namespace

QByteArray ExperimentEvaluationToJson(const ExperimentEvaluation& e) {
    QJsonArray results;
    for (const ExperimentResult& y : e.results) {
        QJsonArray budget;
        for (const BudgetLine& b : y.budget)
            budget.append(QJsonObject{{QStringLiteral("name"), b.name},
                                      {QStringLiteral("value"), Num(b.value)},
                                      {QStringLiteral("u"), Num(b.u)},
                                      {QStringLiteral("dof"), Num(b.dof)},
                                      {QStringLiteral("c"), Num(b.c)},
                                      {QStringLiteral("contribution"), Num(b.contribution)},
                                      {QStringLiteral("share"), Num(b.share)}});
        results.append(QJsonObject{{QStringLiteral("name"), y.name},
                                   {QStringLiteral("unit"), y.unit},
                                   {QStringLiteral("value"), Num(y.value)},
                                   {QStringLiteral("u"), Num(y.u)},
                                   {QStringLiteral("dof_eff"), Num(y.dofEff)},
                                   {QStringLiteral("k"), Num(y.k)},
                                   {QStringLiteral("U"), Num(y.U)},
                                   {QStringLiteral("result"), ResultLineOf(e, y, u'.')},
                                   {QStringLiteral("budget"), budget},
                                   {QStringLiteral("mc"), QJsonValue::Null}});
    }
    QJsonArray correlations;
    for (const ResultCorrelation& c : e.mutual)
        correlations.append(QJsonObject{{QStringLiteral("between"), QJsonArray{c.first, c.second}},
                                        {QStringLiteral("r"), Num(c.r)}});
    return QJsonDocument(QJsonObject{{QStringLiteral("results"), results},
                                     {QStringLiteral("correlations"), correlations}})
        .toJson(QJsonDocument::Indented);
}

QString FormatExperiment(const ExperimentEvaluation& e, bool chinese, QChar sep) {
    const LabSheet& s = e.sheet.base;
    QString out;
    auto line = [&](const QString& zh, const QString& en) {
        out += (chinese ? zh : en) + QLatin1Char('\n');
    };
    for (const ExperimentResult& y : e.results) {
        const int digits =
            IntermediateDigits(s.intermediateDigits, y.value, y.U, s.digits, s.roundUp);
        auto n = [&](double v) {
            return std::isnan(v)   ? QStringLiteral("—")
                   : std::isinf(v) ? QStringLiteral("∞")
                                   : SignificantText(v, digits, sep);
        };
        const QString relative = RelativeUncertaintyText(y.value, y.U, s.digits, s.roundUp, sep);
        line(ResultLineOf(e, y, sep) +
                 (relative.isEmpty() ? QString() : QStringLiteral("（%1）").arg(relative)),
             ResultLineOf(e, y, sep) +
                 (relative.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(relative)));
        line(QStringLiteral("u_c = %1，ν_eff = %2").arg(n(y.u), n(y.dofEff)),
             QStringLiteral("u_c = %1, ν_eff = %2").arg(n(y.u), n(y.dofEff)));
        std::vector<QStringList> rows;
        rows.push_back(
            chinese ? QStringList{QStringLiteral("输入"), QStringLiteral("值"), QStringLiteral("u"),
                                  QStringLiteral("ν"), QStringLiteral("c"), QStringLiteral("|c|·u"),
                                  QStringLiteral("份额 %")}
                    : QStringList{QStringLiteral("input"), QStringLiteral("value"),
                                  QStringLiteral("u"), QStringLiteral("ν"), QStringLiteral("c"),
                                  QStringLiteral("|c|·u"), QStringLiteral("share %")});
        for (const BudgetLine& b : y.budget) {
            const QString share = std::isnan(b.share)
                                      ? QStringLiteral("—")
                                      : QString::number(b.share, 'f', 2).replace(u'.', sep);
            rows.push_back(
                {b.isCorrelation
                     ? (chinese ? QStringLiteral("（相关）") : QStringLiteral("(correlation)"))
                     : b.name,
                 b.isCorrelation ? QString() : n(b.value), b.isCorrelation ? QString() : n(b.u),
                 b.isCorrelation ? QString() : n(b.dof), b.isCorrelation ? QString() : n(b.c),
                 b.isCorrelation ? QString() : n(b.contribution), share});
        }
        std::vector<qsizetype> width(rows.front().size(), 0);
        for (const QStringList& r : rows)
            for (qsizetype col = 0; col < r.size(); ++col)
                width[std::size_t(col)] =
                    std::max(width[std::size_t(col)], DisplayWidth(r.at(col)));
        for (const QStringList& r : rows) {
            QString text = QStringLiteral("  ");
            for (qsizetype col = 0; col < r.size(); ++col) {
                text += r.at(col);
                if (col + 1 < r.size())
                    text += QString(width[std::size_t(col)] - DisplayWidth(r.at(col)) + 2,
                                    QLatin1Char(' '));
            }
            out += text + QLatin1Char('\n');
        }
        out += QLatin1Char('\n');
    }
    if (!e.mutual.empty()) {
        line(QStringLiteral("结果之间的相关系数："),
             QStringLiteral("Correlations between results:"));
        for (const ResultCorrelation& c : e.mutual)
            out += QStringLiteral("  r(%1, %2) = %3\n")
                       .arg(c.first, c.second,
                            std::isnan(c.r) ? QStringLiteral("—") : SignificantText(c.r, 4, sep));
    }
    if (s.monteCarlo && !e.results.empty())
        line(QStringLiteral("蒙特卡罗检验：实验表暂不做（相关输入的联合抽样尚未实现）。"),
             QStringLiteral("Monte Carlo check: not made for sheets in this version (the joint "
                            "draws of correlated inputs are not there yet)."));
    return out;
}

} // namespace lab
